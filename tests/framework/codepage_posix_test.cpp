#include <gtest/gtest.h>
#include <iconv.h>

#include <cerrno>

#include "framework/codepage.h"

namespace {

// The C library's code page 932 decoder, asked about a byte on its own: a lead byte is the start
// of a character it cannot finish (EINVAL); any other byte is a character or no character.
bool DecoderWantsMoreAfter(unsigned char byte) {
    const iconv_t cd = iconv_open("UTF-16LE", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        ADD_FAILURE() << "no CP932 decoder";
        return false;
    }
    char in[1] = {static_cast<char>(byte)};
    char out[8];
    char* inPtr = in;
    size_t inLeft = sizeof in;
    char* outPtr = out;
    size_t outLeft = sizeof out;
    const bool incomplete =
        iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) && errno == EINVAL;
    iconv_close(cd);
    return incomplete;
}

TEST(LeadByte, IsWhatTheDecoderTakesForTheStartOfATwoByteCharacter) {
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        EXPECT_EQ(IsLeadByte(byte), DecoderWantsMoreAfter(byte)) << std::hex << b;
    }
}

}  // namespace
