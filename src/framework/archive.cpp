/*
 * Stores and loads integers, times and length-prefixed texts, over a block of memory or an open
 * file. Loading moves m_cur towards m_end, and for a file FillBuffer supplies the next piece until
 * m_fileLeft is 0. Storing appends to m_out, or collects in m_buffer, whose bytes reach the file
 * only with Flush or when a later write needs the room. A failing file throws CFileException, data
 * that ends early or has an impossible length CArchiveException.
 */
#include "framework/archive.h"

#include <QFileDevice>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "framework/codepage.h"
#include "framework/fileexception.h"

namespace {

// Large enough that a whole task file of usual size takes a few system calls.
constexpr size_t kFileBufferSize = 64 * 1024;

// Announces a 64-bit time. Read as a 32-bit time the same bits are -2147483638, so that one value
// cannot be stored in the short form.
constexpr uint32_t kTimeMarker = 0x8000000A;
constexpr uint16_t kWideMarker = 0xFFFE;
// Limits a length in the 8-byte form, so that doubling it for a 16-bit text cannot overflow.
constexpr uint64_t kLongestText = 2147483647;
// Code units of a 16-bit text converted at a time.
constexpr uint64_t kWidePieceUnits = 16 * 1024;

[[noreturn]] void ThrowEndOfFile() {
    throw CArchiveException(CArchiveException::Cause::EndOfFile);
}

}  // namespace

// Reads the caller's bytes in place, so they must outlive the archive.
CArchive::CArchive(QByteArrayView bytes)
    : m_mode(load), m_cur(bytes.data()), m_end(bytes.data() + bytes.size()) {}

CArchive::CArchive(QByteArray* out) : m_mode(store), m_out(out) {}

CArchive::CArchive(QFileDevice* file, Mode mode) : m_mode(mode), m_file(file) {
    m_buffer.resize(kFileBufferSize);
    if (mode == store) {
        m_put = m_buffer.data();
        m_room = m_buffer.size();
    } else {
        // Counted from the file's present position, so an archive may begin in the middle of a
        // file. What is appended to the file later is not read.
        const qint64 left = file->size() - file->pos();
        m_fileLeft = left > 0 ? static_cast<uint64_t>(left) : 0;
        m_cur = m_end = m_buffer.data();
    }
}

void CArchive::Flush() {
    // Nothing to do when loading, when storing to memory or with an empty buffer.
    if (m_mode != store || m_file == nullptr || m_put == m_buffer.data()) return;
    WriteToFile(m_buffer.data(), static_cast<size_t>(m_put - m_buffer.data()));
    m_put = m_buffer.data();
    m_room = m_buffer.size();
}

void CArchive::WriteToFile(const char* data, size_t size) {
    // errno is cleared first and copied at once, so that the cause comes from this write and no
    // later call. A short write, as on a full disk, is a failure too.
    errno = 0;
    const qint64 written = m_file->write(data, static_cast<qint64>(size));
    const int error = errno;
    if (written != static_cast<qint64>(size))
        throw CFileException(FileErrorCauseOf(*m_file, error));
}

void CArchive::WriteMore(const void* data, size_t size) {
    const char* bytes = static_cast<const char*>(data);
    if (m_out != nullptr) {
        m_out->append(bytes, static_cast<qsizetype>(size));
        return;
    }
    // What is buffered goes out first to keep the bytes in order. A block of 70000 bytes is then
    // written directly; one of 300 fits the emptied buffer.
    Flush();
    if (size >= m_room) {
        WriteToFile(bytes, size);
        return;
    }
    Write(data, size);
}

uint64_t CArchive::BytesLeft() const {
    return static_cast<uint64_t>(m_end - m_cur) + m_fileLeft;
}

// Called only with the buffer used up, as it overwrites it from the start. It may deliver less
// than it asked for, which the loop in ReadMore allows for.
void CArchive::FillBuffer() {
    if (m_file == nullptr || m_fileLeft == 0) ThrowEndOfFile();
    const size_t want = static_cast<size_t>(std::min<uint64_t>(kFileBufferSize, m_fileLeft));
    errno = 0;
    const qint64 got = m_file->read(m_buffer.data(), static_cast<qint64>(want));
    const int error = errno;
    if (got < 0) throw CFileException(FileErrorCauseOf(*m_file, error));
    if (got == 0) {
        // The file became shorter while it was read.
        m_fileLeft = 0;
        ThrowEndOfFile();
    }
    m_fileLeft -= static_cast<uint64_t>(got);
    m_cur = m_buffer.data();
    m_end = m_cur + got;
}

void CArchive::ReadMore(void* data, size_t size) {
    char* out = static_cast<char*>(data);
    // From an empty buffer, 100000 bytes of a file come as 65536 and then 34464 when each read is
    // full. If the data ends midway, the exception leaves the target partly filled.
    while (size > 0) {
        if (m_cur == m_end) FillBuffer();
        const size_t n = std::min(size, static_cast<size_t>(m_end - m_cur));
        std::memcpy(out, m_cur, n);
        m_cur += n;
        out += n;
        size -= n;
    }
}

CArchive& CArchive::operator>>(int32_t& value) {
    uint32_t bits;
    *this >> bits;
    value = static_cast<int32_t>(bits);
    return *this;
}

CArchive& CArchive::operator>>(int64_t& value) {
    uint64_t bits;
    *this >> bits;
    value = static_cast<int64_t>(bits);
    return *this;
}

// Takes 12 bytes for any time: the marker, then 64 bits of seconds.
CArchive& CArchive::operator<<(const CTime& value) {
    return *this << kTimeMarker << static_cast<int64_t>(value.GetTime());
}

CArchive& CArchive::operator>>(CTime& value) {
    uint32_t first;
    *this >> first;
    if (first == kTimeMarker) {
        int64_t seconds;
        *this >> seconds;
        value = CTime(seconds);
    } else {
        // No marker: the word is itself a 32-bit time. The cast keeps its sign, so 0xFFFFFFFF is
        // -1.
        value = CTime(static_cast<int32_t>(first));
    }
    return *this;
}

// The length takes the shortest form that holds it, and the top value of each form announces the
// next: 200 is one byte, 300 is 0xFF and a word, 65534 is 0xFF, 0xFFFF and a dword.
CArchive& CArchive::operator<<(const CString& value) {
    const uint64_t n = value.size();
    if (n < 0xFF) {
        *this << static_cast<uint8_t>(n);
    } else {
        *this << uint8_t{0xFF};
        // 0xFFFE is the marker of a 16-bit text, so 65534 takes the next form.
        if (n < kWideMarker) {
            *this << static_cast<uint16_t>(n);
        } else {
            *this << uint16_t{0xFFFF};
            if (n < 0xFFFFFFFF) {
                *this << static_cast<uint32_t>(n);
            } else {
                *this << uint32_t{0xFFFFFFFF} << n;
            }
        }
    }
    Write(value.data(), value.size());
    return *this;
}

// Undoes the length forms of operator<< and also knows 16-bit texts, where it counts code units.
// After kWideMarker the length starts again at one byte: 0xFF, 0xFFFE, 5 is a 16-bit text of 5
// units. A second 0xFFFE there is the plain length 65534.
uint64_t CArchive::ReadLength(bool& wide) {
    wide = false;
    uint8_t first;
    *this >> first;
    if (first < 0xFF) return first;
    uint16_t word;
    *this >> word;
    if (word == kWideMarker) {
        wide = true;
        *this >> first;
        if (first < 0xFF) return first;
        *this >> word;
    }
    if (word < 0xFFFF) return word;
    uint32_t dword;
    *this >> dword;
    if (dword < 0xFFFFFFFF) return dword;
    uint64_t qword;
    *this >> qword;
    if (qword > kLongestText) throw CArchiveException(CArchiveException::Cause::BadLength);
    return qword;
}

CArchive& CArchive::operator>>(CString& value) {
    bool wide;
    const uint64_t length = ReadLength(wide);
    const uint64_t bytes = wide ? 2 * length : length;
    // Checked before any memory is taken, so a damaged length cannot ask for more than the data
    // that is left.
    if (bytes > BytesLeft()) ThrowEndOfFile();
    if (!wide) {
        value.resize(static_cast<size_t>(length));
        Read(value.data(), value.size());
        return *this;
    }
    value = ReadWideText(length);
    return *this;
}

CString CArchive::ReadWideText(uint64_t length) {
    // Read and converted piece by piece: only the result grows with the text. A character
    // takes at most 2 bytes in the code page, so the result never outgrows its reservation.
    CString text;
    text.reserve(static_cast<size_t>(2 * length));
    AnsiFromUtf16Pieces convert;
    // One unit more than a piece, for the surrogate carried over in front of it.
    std::vector<unsigned char> piece(
        2 * (static_cast<size_t>(std::min<uint64_t>(length, kWidePieceUnits)) + 1));
    size_t carried = 0;  // a high surrogate held back from the previous piece
    uint64_t left = length;
    while (left > 0) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(left, kWidePieceUnits));
        Read(piece.data() + 2 * carried, 2 * n);
        left -= n;
        size_t units = carried + n;
        carried = 0;
        // The last unit, low byte first. A pair split between two conversions would be lost as a
        // character, so its first half waits; at the very end of the text nothing follows, and it
        // is converted as it stands.
        const unsigned last = piece[2 * units - 2] | (piece[2 * units - 1] << 8);
        if (left > 0 && last >= 0xD800 && last <= 0xDBFF) {
            // Its low half is in the next piece.
            carried = 1;
            --units;
        }
        convert.Append(text, piece.data(), units);
        // units no longer counts the held-back surrogate, so it lies at 2 * units; it moves to the
        // front, and the next read goes in behind it.
        if (carried) std::memmove(piece.data(), piece.data() + 2 * units, 2);
    }
    // A text of mostly ASCII needs half its reservation; give the rest back.
    if (text.capacity() - text.size() > 4096) text.shrink_to_fit();
    return text;
}
