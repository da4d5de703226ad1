/*
 * Builds the headers and body of a multipart/form-data request from name and value pairs. The
 * variadic form packs its arguments into a table and hands it to the table form, which writes the
 * body first because Content-Length needs its size.
 */
#include <cstdarg>

#include "core/Array.h"
#include "net/HttpClient.h"

// A null name ends the table; a null value gives an empty part. Without pairs only the 12-byte
// closing line remains.
void BuildMultipartForm(String& out, const char* const* pairs) {
    String body;
    for (const char* const* p = pairs; p && p[0]; p += 2) {
        body.AppendBytes("--AaB03x\r\nContent-Disposition: form-data; name=\"", INT_MAX);
        body.AppendBytes(p[0], INT_MAX);
        body.AppendBytes("\"\r\n\r\n", INT_MAX);
        if (p[1]) body.AppendBytes(p[1], INT_MAX);
        body.AppendBytes("\r\n", 2);
    }
    body.AppendBytes("--AaB03x--\r\n", INT_MAX);
    out.AssignFormat("Content-Type: multipart/form-data; boundary=AaB03x\r\nContent-Length: %d\r\n\r\n",
                     body.Length());
    out.Append(body);
}

void BuildMultipartFormV(String& out, const char* name1, ...) {
    va_list args;
    va_start(args, name1);
    // The arguments are walked twice, first to size the table: two pairs need five entries.
    va_list counting;
    va_copy(counting, args);
    int pairs = 0;
    for (const char* name = name1; name; name = va_arg(counting, const char*)) {
        va_arg(counting, const char*);
        ++pairs;
    }
    va_end(counting);
    // The names and values as one table, ended by a null name.
    Array<const char*> table(2 * pairs + 1);
    int n = 0;
    for (const char* name = name1; name; name = va_arg(args, const char*)) {
        *table.At(n++) = name;
        *table.At(n++) = va_arg(args, const char*);
    }
    va_end(args);
    *table.At(n) = nullptr;
    BuildMultipartForm(out, table.Data());
}
