// CArchive: writes or reads a document's fields as little-endian values, over bytes in memory
// or over an open file. Reading never trusts a length: a text is taken only when the bytes are
// there, so a damaged file costs no more memory than its own size.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtEndian>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <vector>

#include "framework/cstring.h"
#include "framework/ctime.h"

class QFileDevice;

// Thrown when the bytes read do not make a valid document.
class CArchiveException : public std::exception {
public:
    enum class Cause {
        EndOfFile,  // a field or a text runs past the end (or a count that no table can hold)
        BadLength,  // a text length this program refuses to hold
    };
    explicit CArchiveException(Cause cause) : m_cause(cause) {}
    const char* what() const noexcept override { return "archive error"; }
    Cause m_cause;
};

class CArchive {
public:
    enum Mode { store, load };

    // Reading bytes in memory; they must outlive the archive.
    explicit CArchive(QByteArrayView bytes);
    // Writing: appends to out.
    explicit CArchive(QByteArray* out);
    // Reading from or writing to an open file. Throws CFileException when the file fails.
    CArchive(QFileDevice* file, Mode mode);
    ~CArchive() = default;
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    bool IsStoring() const { return m_mode == store; }
    bool IsLoading() const { return m_mode == load; }

    // Writes out what is buffered for a file. Call it before closing the file: the destructor
    // cannot report a failure.
    void Flush();
    // Loading: true when no byte is left to read.
    bool IsAtEnd() const { return BytesLeft() == 0; }

    // Field by field is the common case: a copy into the buffer, out of line only when it is full.
    void Write(const void* data, size_t size) {
        if (size == 0) return;  // memcpy may not be given the null pointer of an empty text
        if (size > m_room) return WriteMore(data, size);
        std::memcpy(m_put, data, size);
        m_put += size;
        m_room -= size;
    }
    // Reads exactly size bytes or throws (EndOfFile).
    void Read(void* data, size_t size) {
        if (size == 0) return;
        if (size > static_cast<size_t>(m_end - m_cur)) return ReadMore(data, size);
        std::memcpy(data, m_cur, size);
        m_cur += size;
    }

    CArchive& operator<<(uint8_t value) { return WriteLE(value); }
    CArchive& operator<<(uint16_t value) { return WriteLE(value); }
    CArchive& operator<<(uint32_t value) { return WriteLE(value); }
    CArchive& operator<<(uint64_t value) { return WriteLE(value); }
    CArchive& operator<<(int32_t value) { return WriteLE(static_cast<uint32_t>(value)); }
    CArchive& operator<<(int64_t value) { return WriteLE(static_cast<uint64_t>(value)); }
    // A time: the marker 0x8000000A, then the seconds as signed 64-bit.
    CArchive& operator<<(const CTime& value);
    // An 8-bit text: its length in the shortest prefix form, then its bytes.
    CArchive& operator<<(const CString& value);

    CArchive& operator>>(uint8_t& value) { return ReadLE(value); }
    CArchive& operator>>(uint16_t& value) { return ReadLE(value); }
    CArchive& operator>>(uint32_t& value) { return ReadLE(value); }
    CArchive& operator>>(uint64_t& value) { return ReadLE(value); }
    CArchive& operator>>(int32_t& value);
    CArchive& operator>>(int64_t& value);
    // A time in the 12-byte form or in the old form of a lone signed 32-bit value.
    CArchive& operator>>(CTime& value);
    // An 8-bit text, or a 16-bit text converted to the ANSI code page.
    CArchive& operator>>(CString& value);

private:
    // Whole words in the file's byte order (little-endian), one load or store each: a task file
    // holds some 70,000 of them.
    template <typename T>
    CArchive& WriteLE(T value) {
        const T stored = qToLittleEndian(value);
        Write(&stored, sizeof stored);
        return *this;
    }
    template <typename T>
    CArchive& ReadLE(T& value) {
        T stored;
        Read(&stored, sizeof stored);
        value = qFromLittleEndian(stored);
        return *this;
    }

    // Bytes not yet read: in the buffer and, for a file, still in the file.
    uint64_t BytesLeft() const;
    // Reads the next length prefix; sets wide for a 16-bit text.
    uint64_t ReadLength(bool& wide);
    // The 16-bit text of length code units that follows, in the code page.
    CString ReadWideText(uint64_t length);
    void WriteMore(const void* data, size_t size);
    void ReadMore(void* data, size_t size);
    void FillBuffer();
    void WriteToFile(const char* data, size_t size);

    Mode m_mode;
    QByteArray* m_out = nullptr;    // storing into memory
    QFileDevice* m_file = nullptr;  // storing to or loading from a file
    uint64_t m_fileLeft = 0;        // loading: bytes of the file not yet in the buffer
    std::vector<char> m_buffer;     // a file's buffer
    char* m_put = nullptr;          // storing to a file: next free byte of the buffer
    size_t m_room = 0;              // storing to a file: free bytes after m_put
    const char* m_cur = nullptr;    // loading: next byte
    const char* m_end = nullptr;    // loading: end of the bytes at hand
};
