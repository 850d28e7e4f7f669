// J_String (cp932 positions, sharing, appending and whole-character cuts) and
// the number formatting helpers of MainCanvas.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "game/MainCanvas.h"
#include "runtime/J_String.h"
#include "runtime/NumberFormat.h"

namespace {

// Returns the stored cp932 bytes unsigned, so that lead bytes such as 0x89 can be compared as
// written.
std::vector<uint8_t> bytes(const J_String& s) {
    const auto& b = s.getBytes();
    return std::vector<uint8_t>(b.begin(), b.end());
}

// Puts bytes in without any conversion. This is how the tests build text that UTF-8 input would
// not give, such as a lone lead byte or a 0 in the middle.
J_String raw(std::initializer_list<int> list) {
    J_String::Bytes b;
    for (int v : list)
        b.push_back(static_cast<int8_t>(v));
    return J_String(b);
}

// No conversion to UTF-8 takes place: the result holds cp932 bytes, so non-ASCII text has to be
// compared with byte escapes or through toUtf8().
std::string text(const J_String& s) {
    return s._toCP();
}

} // namespace

// --- conversion ---------------------------------------------------------------

TEST(JString, Utf8ToCp932UsesCP932) {
    EXPECT_EQ(bytes(J_String::fromUtf8("駅A")), (std::vector<uint8_t>{0x89, 0x77, 0x41}));
    // CP932, not SHIFT_JIS: the backslash stays 5C, circled digits and the
    // full-width tilde exist.
    EXPECT_EQ(bytes(J_String::fromUtf8("\\")), (std::vector<uint8_t>{0x5C}));
    // The circled digit one is in the vendor rows that CP932 adds, so a converter opened as plain
    // SHIFT_JIS would fail here.
    EXPECT_EQ(bytes(J_String::fromUtf8("①")), (std::vector<uint8_t>{0x87, 0x40}));
    EXPECT_EQ(bytes(J_String::fromUtf8("～")), (std::vector<uint8_t>{0x81, 0x60}));
    // Half-width katakana are single bytes.
    EXPECT_EQ(bytes(J_String::fromUtf8("ｱ")), (std::vector<uint8_t>{0xB1}));
}

TEST(JString, RoundTripAndUnmappable) {
    const std::string s = "資金が足りません 123 駅数の上限です";
    EXPECT_EQ(J_String::fromUtf8(s).toUtf8(), s);
    // A character cp932 lacks becomes '?', the rest survives.
    EXPECT_EQ(J_String::fromUtf8("a😀b").toUtf8(), "a?b");
    // Malformed UTF-8 and a dangling lead byte do not stop the conversion.
    EXPECT_EQ(J_String::fromUtf8(std::string("x\xFFy")).toUtf8(), "x?y");
    EXPECT_EQ(raw({0x41, 0x89}).toUtf8(), "A?");
    // The text ends at its first 0.
    EXPECT_EQ(raw({0x41, 0, 0x42}).toUtf8(), "A");
}

TEST(JString, LiteralCacheConvertsOnce) {
    const J_String& a = J_String::lit("駅");
    const J_String& b = J_String::lit("駅");
    // Comparing addresses shows that the second call returned the same stored object, not just an
    // equal one.
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(bytes(a), (std::vector<uint8_t>{0x89, 0x77}));
}

// --- positions ----------------------------------------------------------------

TEST(JString, StationLetterExample) {
    // Three bytes, two characters: position 0 covers 89 77 and position 1 covers 41. Lengths and
    // positions count characters unless a method says bytes.
    J_String s = J_String::fromUtf8("駅A");
    EXPECT_EQ(s.length(), 2);
    EXPECT_EQ(s.byteLength(), 3);
    // A two-byte character comes back as high byte times 256 plus low byte. Positions outside the
    // text give 0 on both sides.
    EXPECT_EQ(s.charAt(0), 0x8977);
    EXPECT_EQ(s.charAt(1), 0x41);
    EXPECT_EQ(s.charAt(2), 0);
    EXPECT_EQ(s.charAt(-1), 0);
    EXPECT_EQ(text(s.substring(1)), "A");
    EXPECT_EQ(bytes(s.substring(0, 1)), (std::vector<uint8_t>{0x89, 0x77}));
    // Turns a character position into a byte offset: 1 becomes 2 because the first character takes
    // two bytes. Positions outside the text are moved to its start or to its end at 3.
    EXPECT_EQ(s._toIndex(0), 0);
    EXPECT_EQ(s._toIndex(1), 2);
    EXPECT_EQ(s._toIndex(2), 3);
    EXPECT_EQ(s._toIndex(99), 3);
    EXPECT_EQ(s._toIndex(-4), 0);
}

TEST(JString, ScansStopAtZeroAndArrayEnd) {
    EXPECT_EQ(raw({0x41, 0x42, 0, 0x43}).length(), 2);
    // A lead byte followed by the 0 (or by nothing) is one character and does
    // not swallow the end.
    J_String dangling = raw({0x41, 0x89, 0, 0x77, 0x42});
    EXPECT_EQ(dangling.length(), 2);
    EXPECT_EQ(dangling.charAt(1), 0x89);
    EXPECT_EQ(dangling.charAt(2), 0);
    // The end is the 0 at offset 2. If the lead byte took that 0 as its second half, the scan
    // would run on into 77 and 42.
    EXPECT_EQ(dangling._toIndex(5), 2);
    J_String atEnd = raw({0x41, 0x89});
    EXPECT_EQ(atEnd.length(), 2);
    EXPECT_EQ(atEnd.charAt(1), 0x89);
    EXPECT_EQ(text(atEnd.substring(1)), "\x89");
    EXPECT_EQ(J_String().length(), 0);
    EXPECT_EQ(J_String().charAt(0), 0);
}

TEST(JString, SubstringClamps) {
    J_String s = J_String::fromUtf8("東京駅");
    EXPECT_EQ(s.substring(-3, 100).toUtf8(), "東京駅");
    EXPECT_EQ(s.substring(1, 2).toUtf8(), "京");
    // A start behind the end gives an empty string; the two are not swapped.
    EXPECT_EQ(s.substring(2, 1).length(), 0);
    EXPECT_EQ(s.substring(5).length(), 0);
}

TEST(JString, IndexOfComparesCharacters) {
    // 表 is 95 5C: its trail byte is a backslash, which must not match.
    J_String s = J_String::fromUtf8("表示\\駅A駅A");
    EXPECT_EQ(s.indexOf(J_String("\\")), 2);
    EXPECT_EQ(s.indexOf(J_String::fromUtf8("駅A")), 3);
    EXPECT_EQ(s.indexOf(J_String::fromUtf8("駅A"), 4), 5);
    EXPECT_EQ(s.indexOf(J_String::fromUtf8("駅A"), 6), -1);
    EXPECT_EQ(s.indexOf(J_String("A"), -10), 4);
    EXPECT_EQ(s.indexOf(J_String::fromUtf8("北")), -1);
    // An empty needle is found at the start position itself, which is cut to the length: 99 gives
    // 7. A needle with text has no room there and gives -1.
    EXPECT_EQ(s.indexOf(J_String(""), 2), 2);
    EXPECT_EQ(s.indexOf(J_String(""), 99), 7);
    EXPECT_EQ(s.indexOf(J_String("A"), 99), -1);
    // A single lead byte is not the start of 駅.
    EXPECT_EQ(s.indexOf(raw({0x89})), -1);
    EXPECT_EQ(J_String::fromUtf8("表").indexOf(J_String("\\")), -1);
}

TEST(JString, StartsWithAndLastIndexOf) {
    J_String s = J_String::fromUtf8("駅A/b/c");
    EXPECT_TRUE(s.startsWith(J_String::fromUtf8("駅")));
    EXPECT_TRUE(s.startsWith(J_String("A/"), 1));
    EXPECT_FALSE(s.startsWith(J_String("A/"), 0));
    EXPECT_FALSE(s.startsWith(J_String("A"), -1));
    EXPECT_FALSE(s.startsWith(J_String("c"), 99));
    // Position 6 is the end of this six-character text, and an empty prefix still matches there.
    EXPECT_TRUE(s.startsWith(J_String(""), 6));
    EXPECT_FALSE(s.startsWith(raw({0x89})));
    // lastIndexOf gives a byte position.
    EXPECT_EQ(s.lastIndexOf('/'), 5);
    EXPECT_EQ(s.lastIndexOf('x'), -1);
    // The bytes are 61 5C 95 5C. The final 5C is the second half of 表 and is skipped, so the real
    // backslash at 1 is found.
    EXPECT_EQ(J_String::fromUtf8("a\\表").lastIndexOf('\\'), 1);
}

// --- values -----------------------------------------------------------------

TEST(JString, CopiesShareAndStayImmutable) {
    J_String a = J_String::fromUtf8("駅");
    J_String b = a;
    EXPECT_EQ(&a.getBytes(), &b.getBytes()); // shared array
    // Appending has to give b an array of its own; writing into the shared one would change a as
    // well.
    b += "A";
    EXPECT_EQ(a.toUtf8(), "駅");
    EXPECT_EQ(b.toUtf8(), "駅A");
    J_String t = a.trim();
    EXPECT_TRUE(t == a);
    // Built from an array: shares it.
    auto arr = std::make_shared<const J_String::Bytes>(J_String::Bytes{0x41, 0x42});
    J_String c(arr);
    EXPECT_EQ(&c.getBytes(), arr.get());
}

TEST(JString, ConstructFromBytesOffsetLength) {
    J_String::Bytes b = {0x41, 0x42, 0x43, 0x44};
    EXPECT_EQ(text(J_String(b, 1, 2)), "BC");
    EXPECT_EQ(text(J_String(b, 2, 100)), "CD");
    EXPECT_EQ(J_String(b, 1, -1).length(), 0);
    EXPECT_EQ(J_String(b, 9, 2).length(), 0);
    // As with ByteArrayInputStream, a negative offset becomes 0 and the length stays 2.
    EXPECT_EQ(text(J_String(b, -3, 2)), "AB");
}

TEST(JString, Appending) {
    J_String s;
    // The argument's type decides what is appended: integers such as this one or the 12 below
    // become decimal digits, while char, int8_t and char16_t add character bytes.
    s += int64_t{-5};
    EXPECT_EQ(text(s), "-5");
    s += 12;
    EXPECT_EQ(text(s), "-512");
    // The magnitude of INT64_MIN does not fit int64_t, so formatting by negating first would
    // overflow.
    s += int64_t{INT64_MIN};
    EXPECT_EQ(text(s), "-512-9223372036854775808");
    J_String un;
    un += 7u;
    un += uint64_t{UINT64_MAX};
    EXPECT_EQ(text(un), "718446744073709551615");

    J_String c;
    c += 'x';
    c += static_cast<int8_t>(0x41);
    c.appendCharCode(0x42);
    c += char16_t{0x8977}; // 駅 as a character code: high byte, low byte
    EXPECT_EQ(bytes(c), (std::vector<uint8_t>{'x', 0x41, 0x42, 0x89, 0x77}));

    // Only the text up to the first 0 is kept and appended.
    J_String z = raw({0x41, 0, 0x42});
    z += raw({0x43, 0, 0x44});
    EXPECT_EQ(bytes(z), (std::vector<uint8_t>{0x41, 0x43}));
    // Source and target are the same object, so the text has to be read before the target changes.
    // AC becomes ACAC.
    z += z;
    EXPECT_EQ(text(z), "ACAC");

    J_String u;
    u += std::string("駅"); // platform (UTF-8) string: converted
    EXPECT_EQ(bytes(u), (std::vector<uint8_t>{0x89, 0x77}));
    u.op_Assign(std::string("東"));
    EXPECT_EQ(u.toUtf8(), "東");
    u.op_Assign("ab");
    EXPECT_EQ(text(u), "ab");
    EXPECT_EQ(text(J_String("x") + 3 + "y"), "x3y");
}

TEST(JString, FixedFieldCutsAtWholeCharacters) {
    J_String s = J_String::fromUtf8("駅駅駅"); // 6 bytes
    const auto& b = s.getBytes();
    EXPECT_EQ(J_String::wholeCharBytes(b.data(), b.size(), 6), 6u);
    // Five bytes would split the third 駅, so the cut falls back to 4. With room for one byte not
    // even the first character fits, and the result is 0.
    EXPECT_EQ(J_String::wholeCharBytes(b.data(), b.size(), 5), 4u);
    EXPECT_EQ(J_String::wholeCharBytes(b.data(), b.size(), 1), 0u);
    // a len-byte field gets at most len-1 bytes plus the 0.
    int8_t field[4] = {9, 9, 9, 9};
    // A 4-byte field leaves 3 for text, which holds one whole 駅. The 0 goes right behind it, and
    // the last byte keeps its 9, as the rest of the field is not cleared.
    EXPECT_EQ(s.copyToField(field, 4), 2u);
    EXPECT_EQ(field[0], int8_t(0x89));
    EXPECT_EQ(field[1], int8_t(0x77));
    EXPECT_EQ(field[2], 0);
    EXPECT_EQ(field[3], 9);
    // A dangling lead byte in the source is not copied.
    J_String d = raw({0x41, 0x89});
    int8_t f2[4] = {9, 9, 9, 9};
    EXPECT_EQ(d.copyToField(f2, 4), 1u);
    EXPECT_EQ(f2[1], 0);
}

// --- number formatting --------------------------------------------------------

TEST(NumberFormat, GetKeta) {
    EXPECT_EQ(NumberFormat::getKeta(int64_t{0}), 1);
    EXPECT_EQ(NumberFormat::getKeta(int64_t{9}), 1);
    EXPECT_EQ(NumberFormat::getKeta(int64_t{10}), 2);
    // The sign is not counted, so a caller has to add room for the minus itself.
    EXPECT_EQ(NumberFormat::getKeta(int64_t{-99}), 2);
    EXPECT_EQ(NumberFormat::getKeta(int64_t{99999999999}), 11);
    EXPECT_EQ(NumberFormat::getKeta(int64_t{100000000000}), 12);
    // The 64-bit form stops at 12, although this value has 19 digits. The result is therefore no
    // measure of the buffer a large number needs.
    EXPECT_EQ(NumberFormat::getKeta(int64_t{INT64_MAX}), 12);
    EXPECT_EQ(NumberFormat::getKeta(int64_t{INT64_MIN}), 12);
    EXPECT_EQ(NumberFormat::getKeta(int32_t{INT32_MIN}), 10);
    EXPECT_EQ(NumberFormat::getKetaHex(0), 1);
    EXPECT_EQ(NumberFormat::getKetaHex(255), 2);
    // Negative values count as their 32-bit pattern, FFFFFFFF.
    EXPECT_EQ(NumberFormat::getKetaHex(-1), 8);
}

TEST(NumberFormat, LongToFundStringExamples) {
    J_String out;
    // The width covers digits, commas and sign: 1,234,567 has 9 characters, so 5 blanks go in
    // front to make 14. A width that is too small does not cut the number.
    EXPECT_EQ(text(MainCanvas::LongToFundString(out, 1234567, 14)), "     1,234,567");
    EXPECT_EQ(text(MainCanvas::LongToFundString(out, -1000, 6)), "-1,000");
    EXPECT_EQ(text(MainCanvas::LongToFundString(out, 0, 3)), "  0");
    EXPECT_EQ(text(MainCanvas::LongToFundString(out, 999, 0)), "999");
    EXPECT_EQ(text(MainCanvas::LongToFundString(out, 1000, 0)), "1,000");
    EXPECT_EQ(text(MainCanvas::LongToFundString(out, -1234567, 12)), "  -1,234,567");
    EXPECT_EQ(text(MainCanvas::LongToFundString(out, 100, 2)), "100");
    // All 19 digits appear, so the output is not bound by the limit of 12 in getKeta.
    EXPECT_EQ(text(MainCanvas::LongToFundString(out, INT64_MIN, 0)), "-9,223,372,036,854,775,808");
    // out is replaced, not appended to.
    out = "junk";
    EXPECT_EQ(text(MainCanvas::LongToFundString(out, 5, 0)), "5");
}

TEST(NumberFormat, IntToStringAndHex) {
    J_String out;
    EXPECT_EQ(text(MainCanvas::IntToString(out, 7, 2, '0')), "07");
    // The fill goes in front of the finished number, sign included, so a '0' fill ends up before
    // the minus.
    EXPECT_EQ(text(MainCanvas::IntToString(out, -7, 3, '0')), "0-7");
    EXPECT_EQ(text(MainCanvas::IntToString(out, 12345, 2, ' ')), "12345");
    EXPECT_EQ(text(MainCanvas::IntToString(out, int64_t{-9000000000}, 0, ' ')), "-9000000000");
    EXPECT_EQ(text(MainCanvas::IntToHex(out, 255, 4, '0')), "00FF");
    EXPECT_EQ(text(MainCanvas::IntToHex(out, 0xABC, 1, ' ')), "ABC");
    EXPECT_EQ(text(MainCanvas::IntToHex(out, -1, 0, ' ')), "FFFFFFFF");
}

TEST(NumberFormat, ByteFields) {
    std::vector<int8_t> pw = {'a', 'b', 'c', 0, 'x'};
    J_String out;
    EXPECT_EQ(text(MainCanvas::toAsterString(out, pw)), "***");
    // Here the width pads on the right, unlike the number functions. A smaller width leaves the
    // asterisks as they are.
    EXPECT_EQ(text(MainCanvas::toAsterString(out, pw, 6)), "***   ");
    EXPECT_EQ(text(MainCanvas::toAsterString(out, pw, 2)), "***");
    EXPECT_EQ(text(MainCanvas::toString(pw)), "abc");
    EXPECT_EQ(MainCanvas::m_strlen(pw), 3);
    // Without a 0 the size of the array ends the text, so a completely filled field can be read.
    std::vector<int8_t> full = {'a', 'b'};
    EXPECT_EQ(MainCanvas::m_strlen(full), 2);
    EXPECT_EQ(text(MainCanvas::toString(full)), "ab");
    EXPECT_EQ(MainCanvas::m_strlen(std::vector<int8_t>{}), 0);

    // setSByteA cuts to the array at a whole character and zero-fills.
    std::vector<int8_t> a(5, 7);
    // Five bytes hold two characters of two bytes each. The third would be split, so it is left
    // out and the last byte becomes 0.
    MainCanvas::setSByteA(a, J_String::fromUtf8("駅駅駅"));
    EXPECT_EQ(a, (std::vector<int8_t>{int8_t(0x89), 0x77, int8_t(0x89), 0x77, 0}));
    int8_t b[3] = {7, 7, 7};
    MainCanvas::setSByteA(b, J_String::fromUtf8("A駅"));
    EXPECT_EQ(b[0], 'A');
    EXPECT_EQ(b[1], int8_t(0x89));
    EXPECT_EQ(b[2], 0x77); // fills the field exactly: no 0
    // The old 7s must be gone: setSByteA clears the rest of the field, whereas copyToField writes
    // a single 0 and leaves what follows.
    int8_t c[3] = {7, 7, 7};
    MainCanvas::setSByteA(c, J_String("x"));
    EXPECT_EQ(c[0], 'x');
    EXPECT_EQ(c[1], 0);
    EXPECT_EQ(c[2], 0);
}
