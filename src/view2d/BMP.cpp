/*
 * Checks a bitmap's header once at construction and then reads and writes colours straight in the
 * file's bytes. validate() either stores the size, offsets and stride or hands over to refuse(),
 * which zeroes them. The accessors test only validity and their own arguments, so their memory
 * bounds rest on the checks made there.
 */
#include "view2d/BMP.h"

#include <cstdlib>

namespace {
// Builds the value from the highest byte down; the cast to uint8_t stops sign extension. Bytes FE
// FF FF FF give -2 here and 4294967294 from le32u. The caller must make sure the bytes exist.
int64_t le32(const std::vector<int8_t>& a, size_t off) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | static_cast<uint8_t>(a[off + static_cast<size_t>(i)]);
    return static_cast<int32_t>(v);
}
uint32_t le32u(const std::vector<int8_t>& a, size_t off) {
    return static_cast<uint32_t>(le32(a, off));
}
int32_t le16(const std::vector<int8_t>& a, size_t off) {
    return static_cast<int16_t>(static_cast<uint8_t>(a[off]) | static_cast<uint8_t>(a[off + 1]) << 8);
}
} // namespace

BMP::BMP(std::vector<int8_t> bytes) : m_sba(std::move(bytes)) {
    validate();
}

BMP::BMP(const std::vector<uint8_t>& bytes) : m_sba(bytes.begin(), bytes.end()) {
    validate();
}

bool BMP::refuse(const char* why) {
    m_bValid = false;
    m_sError = why;
    m_iWidth = m_iHeight = m_iBits = m_iColors = m_iPalette = m_iPixels = m_iStride = 0;
    return false;
}

void BMP::validate() {
    const int64_t size = static_cast<int64_t>(m_sba.size());
    // 54 is the 14-byte file header plus the 40-byte info header, which covers every fixed field
    // read below.
    if (size < 54) {
        refuse("shorter than a bitmap header");
        return;
    }
    if (m_sba[0] != 'B' || m_sba[1] != 'M') {
        refuse("not a bitmap file");
        return;
    }
    const int64_t offBits = le32u(m_sba, 10);
    const int64_t headerSize = le32u(m_sba, 14);
    if (headerSize < 40 || 14 + headerSize > size) {
        refuse("unknown bitmap header");
        return;
    }
    const int64_t w = le32(m_sba, 18), h = le32(m_sba, 22);
    const int32_t planes = le16(m_sba, 26), bits = le16(m_sba, 28);
    const int64_t compression = le32u(m_sba, 30), used = le32u(m_sba, 46);
    if (w < 1 || w > kMaxSide || h == 0 || h < -kMaxSide || h > kMaxSide) {
        refuse("image size out of range");
        return;
    }
    if (planes != 1 || (bits != 8 && bits != 24 && bits != 32) || compression != 0) {
        refuse("unsupported pixel format");
        return;
    }
    int64_t colors = used;
    if (bits == 8 && colors == 0) colors = 256;
    if (colors > 256) {
        refuse("palette too large");
        return;
    }
    const int64_t palette = 14 + headerSize;
    const int64_t paletteEnd = palette + 4 * colors;
    // The pixels start where the file header says, which must not overlap
    // the palette.
    const int64_t pixels = offBits;
    // Rows are padded to four bytes: 5 pixels of 24 bits need 15 bytes, and (120 + 31) / 32 * 4
    // gives 16.
    const int64_t stride = (w * bits + 31) / 32 * 4;
    const int64_t rows = std::llabs(h);
    // The sums are 64-bit, so large header values cannot wrap around and pass as small ones.
    if (paletteEnd > size || pixels < paletteEnd || pixels + stride * rows > size) {
        refuse("pixel data outside the file");
        return;
    }
    m_iWidth = static_cast<int32_t>(w);
    m_iHeight = static_cast<int32_t>(rows);
    m_bTopDown = h < 0;
    m_iBits = bits;
    m_iColors = static_cast<int32_t>(colors);
    m_iPalette = static_cast<int32_t>(palette);
    m_iPixels = static_cast<int32_t>(pixels);
    m_iStride = static_cast<int32_t>(stride);
    m_bValid = true;
    m_sError.clear();
}

int32_t BMP::getPalette(int32_t n) const {
    if (!m_bValid || n < 0 || n >= m_iColors) return 0;
    const int64_t o = m_iPalette + int64_t{4} * n;
    return byteAt(o + 2) << 16 | byteAt(o + 1) << 8 | byteAt(o);
}

void BMP::setPalette(int32_t n, int32_t c) {
    if (!m_bValid || n < 0 || n >= m_iColors) return;
    // Entries are stored blue first, so 0x112233 is written as 33 22 11. The fourth byte is left
    // alone.
    const size_t o = static_cast<size_t>(m_iPalette) + 4 * static_cast<size_t>(n);
    m_sba[o] = static_cast<int8_t>(c & 0xFF);
    m_sba[o + 1] = static_cast<int8_t>((c >> 8) & 0xFF);
    m_sba[o + 2] = static_cast<int8_t>((c >> 16) & 0xFF);
}

int64_t BMP::rowStart(int32_t y) const {
    // Files with a positive height store the bottom row first: in an image of 10 rows, y = 0 is
    // file row 9.
    const int32_t fileRow = m_bTopDown ? y : m_iHeight - 1 - y;
    return m_iPixels + int64_t{fileRow} * m_iStride;
}

int32_t BMP::getIndex(int32_t x, int32_t y) const {
    if (!m_bValid || m_iBits != 8 || x < 0 || y < 0 || x >= m_iWidth || y >= m_iHeight) return -1;
    return byteAt(rowStart(y) + x);
}

int32_t BMP::getRGB(int32_t x, int32_t y) const {
    if (!m_bValid || x < 0 || y < 0 || x >= m_iWidth || y >= m_iHeight) return 0;
    // An index beyond a short palette comes back as 0, black.
    if (m_iBits == 8) return getPalette(getIndex(x, y));
    const int64_t o = rowStart(y) + int64_t{x} * (m_iBits / 8);
    return byteAt(o + 2) << 16 | byteAt(o + 1) << 8 | byteAt(o);
}
