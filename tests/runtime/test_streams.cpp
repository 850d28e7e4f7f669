// data streams (big-endian, short data flagged), Connector names on
// the in-memory and the real-file platform (atomic saves),
// Calendar, arraycopy and parseInt.
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/HeadlessPlatform.h"
#include "platform/MemoryPlatform.h"
#include "runtime/Calendar.h"
#include "runtime/Connector.h"
#include "runtime/JSystem.h"
#include "runtime/Streams.h"

namespace {

using Bytes = std::vector<int8_t>;

// Building from the iterator range turns each int8_t into its value modulo 256, so -1 compares as
// 0xFF and expected bytes can be written unsigned.
std::vector<uint8_t> u8(const Bytes& b) {
    return std::vector<uint8_t>(b.begin(), b.end());
}

// Takes int so that values above 0x7F can stand in a braced list; as int8_t elements they would be
// narrowing errors. The cast keeps the low 8 bits.
Bytes i8(std::initializer_list<int> list) {
    Bytes b;
    for (int v : list)
        b.push_back(static_cast<int8_t>(v));
    return b;
}

// Sets the platform for one test and clears it afterwards.
struct PlatformScope {
    // Connector keeps this pointer in static state shared by all tests. Declare the scope after
    // the platform object, so that it is destroyed first and Connector is never left pointing at a
    // dead platform.
    explicit PlatformScope(Platform* p) { Connector::setPlatform(p); }
    ~PlatformScope() { Connector::setPlatform(nullptr); }
};

// Looks straight into the platform's map, past Connector. A missing file and an empty one both
// come back as an empty vector.
std::vector<uint8_t> fileBytes(MemoryPlatform& mp, Platform::Area area, const std::string& name) {
    auto it = mp.files.find({area, name});
    return it == mp.files.end() ? std::vector<uint8_t>{} : it->second;
}

} // namespace

// --- byte order -----------------------------------------------------------------

TEST(Streams, BigEndianWrites) {
    DataOutputStream dos;
    dos.writeShort(0x1234);
    EXPECT_EQ(u8(dos.toByteArray()), (std::vector<uint8_t>{0x12, 0x34}));
    DataOutputStream d2;
    d2.writeInt(-2);
    EXPECT_EQ(u8(d2.toByteArray()), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFE}));
    DataOutputStream d3;
    d3.writeLong(1);
    EXPECT_EQ(u8(d3.toByteArray()), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 1}));
    DataOutputStream d4;
    // Only the low 8 bits of the argument are written: 0x1FF leaves as the single byte FF.
    d4.writeByte(0x1FF);
    EXPECT_EQ(u8(d4.toByteArray()), (std::vector<uint8_t>{0xFF}));
    EXPECT_TRUE(d4.close()); // a memory stream closes fine
}

TEST(Streams, BulkInt16BothWays) {
    DataOutputStream dos;
    // The bulk write adds no length in front: two elements give exactly four bytes, high byte
    // first in each.
    dos.write(std::vector<int16_t>{1, -1});
    EXPECT_EQ(u8(dos.toByteArray()), (std::vector<uint8_t>{0x00, 0x01, 0xFF, 0xFF}));
    DataInputStream dis(dos.toByteArray());
    // Filled with 77 so that an element the read skipped would show. The result counts bytes, not
    // elements, hence 4 for two int16_t.
    std::vector<int16_t> dt(2, 77);
    EXPECT_EQ(dis.read(dt), 4);
    EXPECT_EQ(dt, (std::vector<int16_t>{1, -1}));
    EXPECT_FALSE(dis.truncated());
    std::vector<int16_t> none;
    // The data is used up by now, yet an empty target gives 0 and not an error, as nothing was
    // asked for.
    EXPECT_EQ(dis.read(none), 0);
    // Part of an array: off and len.
    DataOutputStream part;
    // Offset and length count elements, not bytes: element 1 alone is 0x0304, so the output is 03
    // 04.
    part.write(std::vector<int16_t>{0x0102, 0x0304, 0x0506}, 1, 1);
    EXPECT_EQ(u8(part.toByteArray()), (std::vector<uint8_t>{0x03, 0x04}));
}

// The minimum values set the sign bit, and 0x0102030405060708 has eight different bytes, so a
// swapped or sign-smeared byte cannot go unnoticed. Reading exactly to the end sets eof() but not
// truncated(); that flag needs a read that asks for more than is there.
TEST(Streams, TypedReadsRoundTrip) {
    DataOutputStream dos;
    dos.writeByte(-3);
    dos.writeShort(-12345);
    dos.writeInt(INT32_MIN);
    dos.writeLong(INT64_MIN);
    dos.writeLong(0x0102030405060708LL);
    DataInputStream dis(dos.toByteArray());
    EXPECT_EQ(dis.readByte(), -3);
    EXPECT_EQ(dis.readShort(), -12345);
    EXPECT_EQ(dis.readInt(), INT32_MIN);
    EXPECT_EQ(dis.readLong(), INT64_MIN);
    EXPECT_EQ(dis.readLong(), 0x0102030405060708LL);
    EXPECT_TRUE(dis.eof());
    EXPECT_FALSE(dis.truncated());
}

TEST(Streams, ShortDataReadsZerosAndIsFlagged) {
    DataInputStream dis(i8({0x01, 0x02, 0x03}));
    EXPECT_EQ(dis.readInt(), 0x01020300); // missing bytes read as 0
    EXPECT_TRUE(dis.truncated());
    EXPECT_EQ(dis.readByte(), 0);
    // Running out of data and having no usable source are separate states: truncated() is set
    // here, while failed() stays false.
    EXPECT_FALSE(dis.failed()); // short, but not a read failure

    DataInputStream empty{Bytes{}};
    EXPECT_EQ(empty.readByte(), 0); // the HTTP edge case: empty reply
    EXPECT_TRUE(empty.truncated());

    // The first pair 00 05 gives 5. The second has only its high byte 7F, and the missing low byte
    // counts as 0, giving 0x7F00. The result is the 3 bytes really present, not the 4 asked for.
    DataInputStream odd(i8({0x00, 0x05, 0x7F}));
    std::vector<int16_t> dt(2, 99);
    EXPECT_EQ(odd.read(dt), 3);
    EXPECT_EQ(dt, (std::vector<int16_t>{5, 0x7F00}));
    EXPECT_TRUE(odd.truncated());
}

TEST(Streams, ByteReadsAndSharing) {
    InputStream in(i8({1, 2, 3, 4, 5}));
    Bytes b(2);
    EXPECT_EQ(in.read(b), 2);
    EXPECT_EQ(b, i8({1, 2}));
    Bytes none;
    EXPECT_EQ(in.read(none), 0);
    // A data stream over it shares the buffer and reads from its start.
    DataInputStream dis(in);
    // The buffer is shared but the read position is not: this takes byte 1 again although the
    // first stream has passed it, and the next read of the first stream still finds its own
    // remaining 3, 4 and 5.
    EXPECT_EQ(dis.readByte(), 1);
    Bytes rest(10);
    EXPECT_EQ(in.read(rest), 3);
    EXPECT_TRUE(in.truncated());
    // At the end of the data a read gives 0; -1 is kept for a stream that failed or was closed. A
    // loop that waits for -1 would not end here.
    EXPECT_EQ(in.read(rest), 0);
    // The whole buffer is returned whatever has been read so far.
    EXPECT_EQ(in._getPtr(), i8({1, 2, 3, 4, 5}));
    // off/len clamped to the array.
    InputStream in2(i8({9, 8}));
    Bytes c(3, 0);
    // Only one element lies behind offset 2 of the target, so the length 10 is cut to 1: the 9 is
    // stored and the 8 stays unread.
    EXPECT_EQ(in2.read(c, 2, 10), 1);
    EXPECT_EQ(c, i8({0, 0, 9}));
}

TEST(Streams, NoSourceFailsWithoutThrowing) {
    // A default-constructed stream has no source, which is a failure and not an empty input: the
    // read gives -1 instead of 0.
    InputStream none;
    Bytes b(4);
    EXPECT_EQ(none.read(b), -1);
    EXPECT_TRUE(none.failed());
    // The failure carries over to a data stream built on top. Typed reads have no error result, so
    // they return 0 and the caller has to ask failed() or truncated().
    DataInputStream dis(none);
    EXPECT_EQ(dis.readInt(), 0);
    EXPECT_TRUE(dis.failed());
    EXPECT_TRUE(dis.truncated());
    EXPECT_TRUE(none._getPtr().empty());
}

TEST(Streams, ByteArrayInputStreamClamps) {
    Bytes buf = i8({1, 2, 3, 4});
    ByteArrayInputStream a(buf, 1, 2);
    EXPECT_EQ(a._getPtr(), i8({2, 3}));
    ByteArrayInputStream b(buf, 3, 100);
    EXPECT_EQ(b._getPtr(), i8({4}));
    // A negative offset is moved to 0 and the length is kept, so the result is two bytes from the
    // start, not the part of the range -5 to -3 that overlaps the array.
    ByteArrayInputStream c(buf, -5, 2);
    EXPECT_EQ(c._getPtr(), i8({1, 2}));
    // An offset past the end and a negative length both give an empty stream instead of an error.
    ByteArrayInputStream d(buf, 10, 2);
    EXPECT_TRUE(d._getPtr().empty());
    ByteArrayInputStream e(buf, 1, -1);
    EXPECT_TRUE(e._getPtr().empty());
    // The constructor took its own copy, so changing the source array afterwards does not reach
    // the stream.
    buf[1] = 99; // a copy
    EXPECT_EQ(a._getPtr(), i8({2, 3}));
}

TEST(Streams, OutputWriteRanges) {
    OutputStream out;
    Bytes b = i8({1, 2, 3});
    // Zero and negative lengths write nothing. A length that is too large is cut to the array:
    // offset 1 of three bytes leaves 2 and 3.
    out.write(b, 0, 0);
    out.write(b, 1, -4);
    EXPECT_EQ(out.size(), 0u);
    out.write(b, 1, 10);
    EXPECT_EQ(out.toByteArray(), i8({2, 3}));
    out.write(b);
    EXPECT_EQ(out.toByteArray(), i8({2, 3, 1, 2, 3}));
    // A data stream over it appends to the same body (HTTP request body).
    DataOutputStream dos(out);
    // The byte shows up in the first stream at once, with no flush or close in between.
    dos.writeByte(7);
    EXPECT_EQ(out.toByteArray(), i8({2, 3, 1, 2, 3, 7}));
    EXPECT_TRUE(out.close());
}

// --- Connector on the in-memory platform -------------------------------------------

TEST(Connector, MissingScratchpadIsCreatedWithOneZero) {
    MemoryPlatform mp;
    PlatformScope scope(&mp);
    // Opening for reading is what creates the file, and the number after pos= becomes part of its
    // name. The first read gets the created zero and is not short; the second has nothing left, so
    // the same value 0 then comes with truncated() set.
    DataInputStream dis = Connector::openDataInputStream("scratchpad:///0;pos=0");
    EXPECT_EQ(fileBytes(mp, Platform::Area::Save, "savedata_0.bin"), (std::vector<uint8_t>{0}));
    EXPECT_EQ(dis.readByte(), 0);
    EXPECT_FALSE(dis.truncated());
    EXPECT_EQ(dis.readByte(), 0);
    EXPECT_TRUE(dis.truncated());
    dis.close();
}

TEST(Connector, SaveWritesOnCloseAtomically) {
    MemoryPlatform mp;
    PlatformScope scope(&mp);
    mp.files[{Platform::Area::Save, "savedata_256.bin"}] = {0xAA};
    // pos picks the file and is not an offset inside it: the bytes written here become the start
    // of savedata_256.bin.
    DataOutputStream dos = Connector::openDataOutputStream("scratchpad:///0;pos=256");
    dos.writeShort(0x1234);
    dos.write(std::vector<int16_t>{1, -1});
    // Nothing reaches the file before close: an interrupted save keeps the old one.
    EXPECT_EQ(fileBytes(mp, Platform::Area::Save, "savedata_256.bin"), (std::vector<uint8_t>{0xAA}));
    EXPECT_TRUE(dos.close());
    EXPECT_TRUE(dos.ok());
    EXPECT_EQ(fileBytes(mp, Platform::Area::Save, "savedata_256.bin"),
              (std::vector<uint8_t>{0x12, 0x34, 0x00, 0x01, 0xFF, 0xFF}));
    // A message box belongs to a failed save only; a good one stays silent.
    EXPECT_TRUE(mp.boxes.empty());
    // Closing again changes nothing; later writes are lost.
    dos.writeByte(1);
    // The second close repeats the first result without writing again, so the file keeps its 6
    // bytes and the late byte is dropped.
    EXPECT_TRUE(dos.close());
    EXPECT_EQ(fileBytes(mp, Platform::Area::Save, "savedata_256.bin").size(), 6u);

    DataInputStream dis = Connector::openDataInputStream("scratchpad:///0;pos=256");
    EXPECT_EQ(dis.readShort(), 0x1234);
    std::vector<int16_t> dt(2);
    EXPECT_EQ(dis.read(dt), 4);
    EXPECT_EQ(dt, (std::vector<int16_t>{1, -1}));
    // The six saved bytes, one short and two int16_t, are used up, so this int is made of zeros.
    // Only truncated() tells it from a stored 0.
    EXPECT_EQ(dis.readInt(), 0);
    EXPECT_TRUE(dis.truncated()); // the loader can refuse a short file
}

TEST(Connector, FailedSaveKeepsOldFileAndTellsThePlayer) {
    MemoryPlatform mp;
    PlatformScope scope(&mp);
    mp.files[{Platform::Area::Save, "savedata_256.bin"}] = {1, 2, 3};
    // Makes the in-memory platform refuse writes with ENOSPC, the error the stream must then hand
    // on through fileError().
    mp.failWrites = true;
    DataOutputStream dos = Connector::openDataOutputStream("scratchpad:///0;pos=256");
    dos.writeInt(42);
    EXPECT_FALSE(dos.close());
    EXPECT_FALSE(dos.ok());
    EXPECT_EQ(dos.fileError().err, ENOSPC);
    EXPECT_EQ(fileBytes(mp, Platform::Area::Save, "savedata_256.bin"), (std::vector<uint8_t>{1, 2, 3}));
    ASSERT_EQ(mp.boxes.size(), 1u);
    // The message names savedata.bin without the pos number, followed by the error number and its
    // system text. Changing the wording breaks this exact comparison.
    EXPECT_EQ(mp.boxes[0].text, std::string("ファイル savedata.bin のオープンに失敗しました\nErrNo=") +
                                    std::to_string(ENOSPC) + "\n" + std::strerror(ENOSPC));
    EXPECT_EQ(mp.boxes[0].buttons, Platform::MsgButtons::Ok);
    // A second close neither writes nor shows the box again.
    EXPECT_FALSE(dos.close());
    EXPECT_EQ(mp.boxes.size(), 1u);
}

TEST(Connector, ResourceFiles) {
    MemoryPlatform mp;
    PlatformScope scope(&mp);
    mp.files[{Platform::Area::Resource, "road_h.bmp"}] = {'B', 'M', 1, 2};
    InputStream in = Connector::openInputStream("resource:///road_h.bmp");
    EXPECT_FALSE(in.failed());
    // Looking at the buffer does not move the read position, so the read below still gets all 4
    // bytes.
    EXPECT_EQ(u8(in._getPtr()), (std::vector<uint8_t>{'B', 'M', 1, 2}));
    Bytes buf(32768);
    EXPECT_EQ(in.read(buf), 4);
    in.close();
    // After close() the result is -1 and not the 0 of a stream at its end.
    EXPECT_EQ(in.read(buf), -1); // closed file

    // A missing resource: the first read fails (an EOFException,
    // caught inside the stream), nothing escapes.
    InputStream missing = Connector::openInputStream("resource:///nothing.bmp");
    EXPECT_EQ(missing.read(buf), -1);
    EXPECT_TRUE(missing.failed());
    EXPECT_EQ(missing.fileError().err, ENOENT);
    EXPECT_TRUE(missing._getPtr().empty());
    DataInputStream dmissing = Connector::openDataInputStream("resource:///nothing.bmp");
    EXPECT_EQ(dmissing.readInt(), 0);
    EXPECT_TRUE(dmissing.failed());

    // Names that would leave the folder, and unknown names, are refused.
    mp.files[{Platform::Area::Resource, "../secret"}] = {1};
    EXPECT_TRUE(Connector::openInputStream("resource:///../secret")._getPtr().empty());
    EXPECT_TRUE(Connector::openInputStream("resource:///a/../../secret").failed() ||
                Connector::openInputStream("resource:///a/../../secret")._getPtr().empty());
    InputStream bad = Connector::openInputStream("file:///etc/passwd");
    EXPECT_EQ(bad.read(buf), -1);
    // A resource name still yields an output stream, but the bytes go nowhere and close() reports
    // it.
    DataOutputStream notSave = Connector::openDataOutputStream("resource:///x.bin");
    notSave.writeInt(1);
    EXPECT_FALSE(notSave.close());
    // The text after pos= goes into a file name, so a path in it is refused at opening: ok() is
    // false before anything is written or closed.
    DataOutputStream slash = Connector::openDataOutputStream("scratchpad:///0;pos=../x");
    EXPECT_FALSE(slash.ok());
}

TEST(Connector, WithoutPlatformEverythingFailsQuietly) {
    // Cleared explicitly because the platform is static state that another test could have set.
    // The open calls must still return usable objects, so callers need no null check.
    Connector::setPlatform(nullptr);
    DataInputStream dis = Connector::openDataInputStream("scratchpad:///0;pos=0");
    EXPECT_EQ(dis.readByte(), 0);
    EXPECT_TRUE(dis.failed());
    DataOutputStream dos = Connector::openDataOutputStream("scratchpad:///0;pos=0");
    dos.writeByte(1);
    EXPECT_FALSE(dos.close());
}

TEST(Connector, HttpHook) {
    // Without a factory, open() gives a null pointer, unlike the stream functions, which return a
    // failed stream.
    EXPECT_EQ(Connector::open("http://example.invalid/personal/kzfile.php"), nullptr);
    std::string seen;
    // The lambda refers to a local variable, so the factory has to be removed before this test
    // ends; a later open() would otherwise write to a dead string.
    Connector::setHttpFactory([&](const std::string& url) {
        seen = url;
        return std::shared_ptr<HttpConnection>();
    });
    Connector::open(J_String("http://h/personal/rank2.php?"), 3, true);
    EXPECT_EQ(seen, "http://h/personal/rank2.php?");
    Connector::setHttpFactory(nullptr);
}

// --- Connector on real files ------------------------------------------------------

class RealFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/zelvor_streams_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        hp.setSaveDir(dir);
        hp.setResourceDirs({dir + "/res"});
        hp.setQuiet(true);
        Connector::setPlatform(&hp);
    }
    void TearDown() override {
        // Connector lets go of the platform before the directory is removed and before the member
        // hp is destroyed with the fixture.
        Connector::setPlatform(nullptr);
        std::filesystem::remove_all(dir);
    }
    std::vector<uint8_t> read(const std::string& name) {
        std::ifstream f(dir + "/" + name, std::ios::binary);
        // istreambuf_iterator takes the bytes raw, without skipping white space, and {} stands for
        // the end. A file that cannot be opened gives an empty vector.
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
    }
    std::string dir;
    HeadlessPlatform hp;
};

TEST_F(RealFiles, MissingScratchpadCreatedOnDisk) {
    ASSERT_FALSE(std::filesystem::exists(dir + "/savedata_0.bin"));
    DataInputStream dis = Connector::openDataInputStream("scratchpad:///0;pos=0");
    EXPECT_EQ(dis.readByte(), 0);
    EXPECT_FALSE(dis.truncated());
    EXPECT_EQ(read("savedata_0.bin"), (std::vector<uint8_t>{0}));
}

TEST_F(RealFiles, SaveReplacesTheFileWhole) {
    // Longer than the 12 bytes written below on purpose: overwriting in place without cutting the
    // file would leave a tail of this text, and the whole-file comparison would catch it.
    const std::string old = "old save contents that are longer than the new one";
    {
        // The inner block closes the file, so its bytes are on disk before the save starts.
        std::ofstream f(dir + "/savedata_256.bin", std::ios::binary);
        f << old;
    }
    DataOutputStream dos = Connector::openDataOutputStream("scratchpad:///0;pos=256");
    dos.writeInt(-2);
    dos.writeLong(1);
    EXPECT_EQ(read("savedata_256.bin").size(), old.size()); // untouched until close
    EXPECT_TRUE(dos.close());
    EXPECT_EQ(read("savedata_256.bin"),
              (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFE, 0, 0, 0, 0, 0, 0, 0, 1}));
    // No temporary file is left behind.
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 1);

    DataInputStream dis = Connector::openDataInputStream("scratchpad:///0;pos=256");
    EXPECT_EQ(dis.readInt(), -2);
    EXPECT_EQ(dis.readLong(), 1);
    EXPECT_FALSE(dis.truncated());
    EXPECT_EQ(dis.readByte(), 0);
    EXPECT_TRUE(dis.truncated());
}

TEST_F(RealFiles, ResourceFromDisk) {
    std::filesystem::create_directories(dir + "/res");
    {
        std::ofstream f(dir + "/res/tanbo.bmp", std::ios::binary);
        f << "BM!";
    }
    InputStream in = Connector::openInputStream("resource:///tanbo.bmp");
    EXPECT_EQ(u8(in._getPtr()), (std::vector<uint8_t>{'B', 'M', '!'}));
    InputStream missing = Connector::openInputStream("resource:///house1.bmp");
    Bytes b(4);
    EXPECT_EQ(missing.read(b), -1);
    EXPECT_TRUE(missing.failed());
}

// --- Calendar -------------------------------------------------------------------

namespace {
// The month counts from 0, as Calendar::MONTH does, while the day counts from 1.
struct Ymd {
    int32_t y, mo, d, h, mi, s, ms;
};
// The current time held by the new instance is replaced at once, so the result depends on t alone.
Ymd fields(int64_t t) {
    Calendar c = Calendar::getInstance();
    c.setTimeInMillis(t);
    return {c.get(Calendar::YEAR),        c.get(Calendar::MONTH),  c.get(Calendar::DATE),
            c.get(Calendar::HOUR_OF_DAY), c.get(Calendar::MINUTE), c.get(Calendar::SECOND),
            c.get(Calendar::MILLISECOND)};
}
constexpr int64_t kDay = 86400000;
} // namespace

TEST(Calendar, PartExample) {
    // 7808400000 ms is 90 days (7776000000) plus 32400000 ms, which is 9 hours. January to March
    // 1970 have 31 + 28 + 31 = 90 days, so this is 1 April, 09:00.
    Ymd f = fields(7808400000LL);
    EXPECT_EQ(f.y, 1970);
    EXPECT_EQ(f.mo, 3); // April
    EXPECT_EQ(f.d, 1);
    EXPECT_EQ(f.h, 9);
    EXPECT_EQ(f.mi, 0);
    EXPECT_EQ(f.s, 0);
    Calendar c;
    c.setTimeInMillis(7808400000LL);
    // The field numbers 0, 8 and -1 give 0 instead of an error.
    EXPECT_EQ(c.get(0), 0);
    EXPECT_EQ(c.get(8), 0);
    EXPECT_EQ(c.get(-1), 0);
}

TEST(Calendar, EpochAndFields) {
    Ymd f = fields(0);
    EXPECT_EQ(f.y, 1970);
    EXPECT_EQ(f.mo, 0);
    EXPECT_EQ(f.d, 1);
    EXPECT_EQ(f.h, 0);
    f = fields(kDay - 1);
    EXPECT_EQ(f.d, 1);
    EXPECT_EQ(f.h, 23);
    EXPECT_EQ(f.mi, 59);
    EXPECT_EQ(f.s, 59);
    EXPECT_EQ(f.ms, 999);
    // Less one day, 37056789 ms remain: 10 hours (36000 s), 17 minutes (1020 s), 36 s and 789 ms.
    f = fields(123456789); // 1970-01-02 10:17:36.789
    EXPECT_EQ(f.d, 2);
    EXPECT_EQ(f.h, 10);
    EXPECT_EQ(f.mi, 17);
    EXPECT_EQ(f.s, 36);
    EXPECT_EQ(f.ms, 789);
}

TEST(Calendar, LeapYears) {
    // 1972-02-29 exists; 1900 is no leap year, 2000 is.
    Ymd f = fields(Calendar::daysFromCivil(1972, 2, 29) * kDay);
    EXPECT_EQ(f.y, 1972);
    EXPECT_EQ(f.mo, 1);
    EXPECT_EQ(f.d, 29);
    f = fields(Calendar::daysFromCivil(1972, 2, 28) * kDay + kDay);
    EXPECT_EQ(f.mo, 1);
    EXPECT_EQ(f.d, 29);
    f = fields(Calendar::daysFromCivil(1900, 2, 28) * kDay + kDay);
    EXPECT_EQ(f.y, 1900);
    EXPECT_EQ(f.mo, 2);
    EXPECT_EQ(f.d, 1);
    f = fields(Calendar::daysFromCivil(2000, 2, 28) * kDay + kDay);
    EXPECT_EQ(f.mo, 1);
    EXPECT_EQ(f.d, 29);
    // 31 + 29 days in 2000, but 31 + 28 in 2100, which is divisible by 100 and not by 400.
    EXPECT_EQ(Calendar::daysFromCivil(2000, 3, 1) - Calendar::daysFromCivil(2000, 1, 1), 60);
    EXPECT_EQ(Calendar::daysFromCivil(2100, 3, 1) - Calendar::daysFromCivil(2100, 1, 1), 59);
    // Independently known: 2000-01-01 is day 10957 of the Unix epoch.
    EXPECT_EQ(Calendar::daysFromCivil(2000, 1, 1), 10957);
    EXPECT_EQ(fields(946684800000LL).y, 2000);
}

TEST(Calendar, NegativeCounts) {
    // One millisecond before the epoch belongs to the previous day, so the division has to round
    // down. Rounding toward zero would give day 0 with a negative time of day.
    Ymd f = fields(-1);
    EXPECT_EQ(f.y, 1969);
    EXPECT_EQ(f.mo, 11);
    EXPECT_EQ(f.d, 31);
    EXPECT_EQ(f.h, 23);
    EXPECT_EQ(f.mi, 59);
    EXPECT_EQ(f.s, 59);
    EXPECT_EQ(f.ms, 999);
    // An exact multiple must not be rounded down a second time: this is midnight of 31 December
    // 1969, not of the 30th.
    f = fields(-kDay);
    EXPECT_EQ(f.d, 31);
    EXPECT_EQ(f.h, 0);
    f = fields(Calendar::daysFromCivil(1, 1, 1) * kDay);
    EXPECT_EQ(f.y, 1);
    EXPECT_EQ(f.mo, 0);
    EXPECT_EQ(f.d, 1);
    // Years are counted with a year 0, so -4 is 5 BC and divisible by 4. The extra 5 ms check that
    // the remainder stays positive on a negative day.
    f = fields(Calendar::daysFromCivil(-4, 2, 29) * kDay + 5); // proleptic leap year 5 BC
    EXPECT_EQ(f.y, -4);
    EXPECT_EQ(f.mo, 1);
    EXPECT_EQ(f.d, 29);
    EXPECT_EQ(f.ms, 5);
}

TEST(Calendar, RoundTripAndExtremes) {
    // Covers about 2190 years on either side of 1970. The step of 997 days is no multiple of a
    // month or year length, so the samples fall on varying dates.
    for (int64_t d = -800000; d <= 800000; d += 997) {
        int64_t y;
        int32_t m, dd;
        Calendar::civilFromDays(d, y, m, dd);
        ASSERT_EQ(Calendar::daysFromCivil(y, m, dd), d);
    }
    // Any int64 count is a date (no overflow under the sanitizers).
    for (int64_t t : {INT64_MIN, INT64_MIN + 1, INT64_MAX}) {
        Ymd f = fields(t);
        EXPECT_GE(f.mo, 0);
        EXPECT_LE(f.mo, 11);
        EXPECT_GE(f.d, 1);
        EXPECT_LE(f.d, 31);
        EXPECT_GE(f.h, 0);
        EXPECT_LE(f.h, 23);
        EXPECT_GE(f.ms, 0);
    }
}

// --- JSystem / Integer ------------------------------------------------------------

TEST(JSystem, ArraycopyOverlapsAndBounds) {
    std::vector<int32_t> a = {1, 2, 3, 4, 5};
    // The target lies one after the source: a plain front-to-back copy would read its own output
    // and fill the array with 1.
    EXPECT_TRUE(JSystem::arraycopy(a, 0, a, 1, 4));
    EXPECT_EQ(a, (std::vector<int32_t>{1, 1, 2, 3, 4}));
    // The opposite overlap, where a back-to-front copy would spread the final 4 over everything.
    // Together the two need a copy that handles both directions.
    EXPECT_TRUE(JSystem::arraycopy(a, 1, a, 0, 4));
    EXPECT_EQ(a, (std::vector<int32_t>{1, 2, 3, 4, 4}));
    std::vector<int32_t> before = a;
    // Elements 3 to 5 are asked for, but the last index is 4. A bad range is refused as a whole:
    // the result is false and no element is moved, not even those that would fit.
    EXPECT_FALSE(JSystem::arraycopy(a, 3, a, 0, 3));
    EXPECT_FALSE(JSystem::arraycopy(a, -1, a, 0, 1));
    EXPECT_FALSE(JSystem::arraycopy(a, 0, a, 0, -1));
    EXPECT_EQ(a, before);
    // A zero length is accepted even at index 5, just past the last element.
    EXPECT_TRUE(JSystem::arraycopy(a, 5, a, 5, 0));

    std::vector<int8_t> s8 = {1, 2}, d8(3);
    EXPECT_TRUE(JSystem::arraycopy(s8, 0, d8, 1, 2));
    EXPECT_EQ(d8, (std::vector<int8_t>{0, 1, 2}));
    // The remaining element types get values that a copy through the wrong type could spoil: 1.5f
    // would lose its half in an integer, and INT64_MIN its top bits in 32 bits.
    std::vector<uint8_t> su = {200}, du(1);
    EXPECT_TRUE(JSystem::arraycopy(su, 0, du, 0, 1));
    std::vector<int16_t> s16 = {-1}, d16(1);
    EXPECT_TRUE(JSystem::arraycopy(s16, 0, d16, 0, 1));
    std::vector<uint32_t> s32 = {0xFFFFFFFFu}, d32(1);
    EXPECT_TRUE(JSystem::arraycopy(s32, 0, d32, 0, 1));
    std::vector<int64_t> s64 = {INT64_MIN}, d64(1);
    EXPECT_TRUE(JSystem::arraycopy(s64, 0, d64, 0, 1));
    std::vector<float> sf = {1.5f}, df(1);
    EXPECT_TRUE(JSystem::arraycopy(sf, 0, df, 0, 1));
    EXPECT_EQ(du[0], 200);
    EXPECT_EQ(d16[0], -1);
    EXPECT_EQ(d32[0], 0xFFFFFFFFu);
    EXPECT_EQ(d64[0], INT64_MIN);
    EXPECT_EQ(df[0], 1.5f);
}

TEST(Integer, ParseInt) {
    EXPECT_EQ(Integer::parseInt("42"), 42);
    // Leading blanks and a sign are accepted, and parsing stops at the first character that is no
    // digit. Without any digit the result is 0, so callers cannot tell bad text from a real 0.
    EXPECT_EQ(Integer::parseInt("  -42abc"), -42);
    EXPECT_EQ(Integer::parseInt("+7"), 7);
    EXPECT_EQ(Integer::parseInt("abc"), 0);
    EXPECT_EQ(Integer::parseInt(""), 0);
    EXPECT_EQ(Integer::parseInt("-"), 0);
    // Values beyond 32 bits stop at the nearest limit instead of wrapping. INT32_MIN itself must
    // come out exactly, although its magnitude does not fit a positive int32_t.
    EXPECT_EQ(Integer::parseInt("99999999999"), INT32_MAX);
    EXPECT_EQ(Integer::parseInt("-2147483648"), INT32_MIN);
    EXPECT_EQ(Integer::parseInt("-99999999999"), INT32_MIN);
    EXPECT_EQ(Integer::parseInt(static_cast<const char*>(nullptr)), 0);
    // The text ends at the 0 byte, so the '3' behind it is not parsed: 12, not 123.
    J_String::Bytes b = {'1', '2', 0, '3'};
    EXPECT_EQ(Integer::parseInt(J_String(b)), 12);
    EXPECT_EQ(Integer::parseInt(std::string("\t\n 256 ")), 256);
}
