#include <gtest/gtest.h>

#include "net/EmailAddress.h"

namespace {

std::string Str(const String& s) { return std::string(s.Chars(), size_t(s.Length())); }

TEST(EmailAddressParse, TakesFreeFormTextsApart) {
    struct Row {
        const char* text;
        bool ok;
        const char* address;
        const char* displayName;
        const char* firstName;
        const char* lastName;
        const char* comment;
        const char* domain;
    };
    const Row rows[] = {
        // A bare address.
        {"joe@example.com", true, "joe@example.com", "", "", "", "", "example.com"},
        // A quoted display name and the address in angle brackets.
        {"\"Joe Bloggs\" <joe@example.com>", true, "joe@example.com", "Joe Bloggs", "Joe", "Bloggs", "", "example.com"},
        // A doubled quote inside the quotes stands for one; backslashes go.
        {"\"Joe \"\"JB\"\" B\\loggs\" <joe@example.com>", true, "joe@example.com", "Joe \"JB\" Bloggs", "Joe", "Bloggs", "", "example.com"},
        // Last name first, with a comma.
        {"Bloggs, Joe <joe@example.com>", true, "joe@example.com", "Bloggs, Joe", "Joe", "Bloggs", "", "example.com"},
        // A title and a suffix, in any letter case.
        {"DR. Joe Q Bloggs, PHD. <joe@example.com>", true, "joe@example.com", "DR. Joe Q Bloggs, PHD.", "Joe", "Bloggs", "", "example.com"},
        // A comment after the address stays out of the display name.
        {"joe@example.com (Joe at work)", true, "joe@example.com", "", "", "", "Joe at work", "example.com"},
        // Text after the comment's ')' goes back to the name.
        {"Joe <joe@example.com> (work) trailer", true, "joe@example.com", "Joe   trailer", "Joe", "trailer", "work", "example.com"},
        // Single quotes around the address; a line break ends the text.
        {"'joe@example.com'\r\nsecond line", true, "joe@example.com", "", "", "", "", "example.com"},
        // The address repeated as the display name is dropped.
        {"joe@example.com <joe@example.com>", true, "joe@example.com", "", "", "", "", "example.com"},
        // A second, different address.
        {"joe@example.com, ann@example.com", false, "joe@example.com,", "", "", "", "", ""},
        {"joe@example.com ann@example.com", false, "joe@example.com", "", "", "", "", "example.com"},
        // No address, or nothing before the '@'.
        {"Joe Bloggs", false, "", "", "", "", "", ""},
        {"@example.com", false, "", "", "", "", "", ""},
        // An '@' inside quotes is not the address's.
        {"\"a@b\" joe@example.com", true, "joe@example.com", "a@b", "", "", "", "example.com"},
        // Invalid parts.
        {"joe@localhost", true, "joe@localhost", "", "", "", "", "localhost"},
        {"joe@ex", false, "joe@ex", "", "", "", "", ""},
        {".joe@example.com", false, ".joe@example.com", "", "", "", "", ""},
        {"jo..e@example.com", false, "jo..e@example.com", "", "", "", "", ""},
        // A ';' ends the domain.
        {"joe@example.com;x", true, "joe@example.com;x", "", "", "", "", "example.com"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EmailAddress email;
        EXPECT_EQ(row.ok, email.Parse(String(row.text)));
        EXPECT_EQ(row.address, Str(email.address));
        EXPECT_EQ(row.displayName, Str(email.displayName));
        EXPECT_EQ(row.firstName, Str(email.firstName));
        EXPECT_EQ(row.lastName, Str(email.lastName));
        EXPECT_EQ(row.comment, Str(email.comment));
        EXPECT_EQ(row.domain, Str(email.domain));
    }
}

TEST(EmailAddressParse, MailtoLinkParameters) {
    EmailAddress email;
    ASSERT_TRUE(email.Parse(String("MailTo:joe@example.com?subject=Hi%20there&CC=x?bcc=&=v&junk tail")));
    EXPECT_EQ("joe@example.com", Str(email.address));
    EXPECT_EQ("joe", Str(email.localPart));
    ASSERT_NE(nullptr, email.parameters.Lookup(String("subject")));
    EXPECT_EQ("Hi there", Str(*email.parameters.Lookup(String("subject"))));
    EXPECT_EQ("x", Str(*email.parameters.Lookup(String("cc"))));
    EXPECT_EQ("", Str(*email.parameters.Lookup(String("bcc"))));
    EXPECT_EQ(3, email.parameters.Count());  // the empty name and the pair without '=' are not kept
    EXPECT_EQ("tail", Str(email.displayName));
}

TEST(EmailAddressParts, LocalPartRules) {
    struct Row {
        std::string text;
        bool valid;
    };
    const Row rows[] = {
        {"joe", true},
        {"j.o-e+tag", true},
        {"\xC3\xA9t\xC3\xA9", true},     // bytes above 127
        {std::string(64, 'a'), true},
        {std::string(65, 'a'), false},
        {".joe", false},
        {"jo..e", false},
        {"jo e", false},
        {"jo\"e", false},
        {"jo,e", false},
        {"jo\\e", false},
        {"", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(row.valid, IsValidLocalPart(row.text.c_str()));
    }
    EXPECT_FALSE(IsValidLocalPart(nullptr));

    String local("keep"), domain("keep");
    EXPECT_FALSE(SplitEmailAddress(String("joe@ex"), &local, &domain));
    EXPECT_EQ("keep", Str(local));  // nothing set on failure
    EXPECT_TRUE(SplitEmailAddress(String(" joe@example.com> rest"), &local, &domain));
    EXPECT_EQ("joe", Str(local));
    EXPECT_EQ("example.com", Str(domain));
}

TEST(IsValidEmailAddress, TheWholeTextMustBeTheAddress) {
    EXPECT_TRUE(IsValidEmailAddress("joe@example.com"));
    EXPECT_FALSE(IsValidEmailAddress("\"Joe\" <joe@example.com>"));
    EXPECT_FALSE(IsValidEmailAddress(" joe@example.com"));
    EXPECT_FALSE(IsValidEmailAddress("joe@example.c"));
    EXPECT_FALSE(IsValidEmailAddress(nullptr));
}

}  // namespace
