// The in-memory stream: a Stream and an OutputStream over a String it owns.
//
// The position stays within 0..size. Writes overwrite from the position and lengthen the
// data when they pass its end; growth leaves 4096 bytes of spare room.
#pragma once
#include "core/Stream.h"
#include "core/String.h"

class Streng : public Stream, public OutputStream {
public:
    Streng() = default;
    Streng(const Streng& other);  // the data, and the position the source's Tell() gives
    Streng& operator=(const Streng& other);
    ~Streng() override = default;

    // InputStream
    bool Read(void* buffer, int n) override;  // short: the rest of the buffer zeroed, at the end
    int ReadSome(void* buffer, int n) override;

    // Stream (the value peeks and PrevWord use these through the generic forms)
    bool PeekByte(uint8_t& out) override;
    bool PeekWord(uint16_t& out) override;
    uint8_t PrevByte() override;
    bool Skip(int n) override;
    bool AtEnd() override;
    bool AtEndW() override;
    int Tell() override;
    bool Seek(int position) override;
    bool SeekFromEnd(int n) override;
    bool IsValidPosition() override;

    // OutputStream
    bool Write(const void* buffer, int n) override;

    // The data. Size() is its length in bytes.
    String& Data() { return data_; }
    const String& Data() const { return data_; }
    int Size() const { return data_.Length(); }

    void SetData(String& data);  // takes the buffer over (the caller's String is emptied)
    void Truncate();             // drops everything from the position on
    void Clear();                // position 0, data freed
    // Reserves n bytes at the position, advances past them and returns where they start.
    char* WriteSpace(int n);
    // Two zero-terminated texts, without their terminators, in one reservation.
    void WriteTwo(const char* a, const char* b);
    // Every remaining byte appended to the String; the count appended.
    int AppendRest(String& text);

private:
    static constexpr int kGrowthSlack = 4096;

    int32_t position_ = 0;
    String data_;
};
