// Streams in the style of a mobile-phone runtime: input streams
// over a file's bytes or a memory buffer, output streams into a memory buffer
// or a save file, and data streams that read and write big-endian integers.
//
// Files are never held open. Connector (Connector.h) reads a file whole
// through the platform when it opens an input stream, and an output stream to
// a save file collects the bytes in memory and hands them to
// Platform::writeFileAtomic on close(), so a failed save leaves the previous
// file whole.
//
// Exceptions: the signal types below exist because callers
// names them, but they never leave this layer. Only the protected primitive
// _read throws (EOFException when the file behind the stream could not be
// read, IOException when the stream has neither a file nor a buffer); every
// public member catches them and reports through its return value and the
// status accessors failed() / truncated(). No public member throws, apart
// from std::bad_alloc.
//
// Short data: reads past the end never fail, they return fewer
// bytes and typed reads fill the missing bytes with 0, as callers expect; in
// addition the stream records truncated() so a loader can refuse the data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "platform/Platform.h"

class Exception : public std::exception {
  public:
    const char* what() const noexcept override { return "Exception"; }
};
class IOException : public Exception {
  public:
    const char* what() const noexcept override { return "IOException"; }
};
class EOFException : public IOException {
  public:
    const char* what() const noexcept override { return "EOFException"; }
};

class InputStream {
  public:
    using Bytes = std::vector<int8_t>;

    // A stream with neither a file nor a buffer: every read fails.
    InputStream() = default;
    // A stream over an in-memory buffer (HTTP replies, tests).
    explicit InputStream(Bytes buffer);
    virtual ~InputStream() = default;
    InputStream(const InputStream&) = default;
    InputStream& operator=(const InputStream&) = default;
    InputStream(InputStream&&) noexcept = default;
    InputStream& operator=(InputStream&&) noexcept = default;

    // Bytes read into b (up to its size; 0 for an empty array or at the end),
    // or -1 when the source could not be read (then failed() is true).
    int32_t read(Bytes& b);
    int32_t read(Bytes& b, int32_t off, int32_t len); // off/len clamped to b
    int32_t read(int8_t* b, int32_t len);
    // Reads 2 * dt.size() bytes as big-endian int16 values; returns the bytes
    // read (0 for an empty array), -1 on failure. Missing bytes count as 0.
    int32_t read(std::vector<int16_t>& dt);

    // The whole content (independent of the read position); empty when the
    // source could not be read (failed() then true).
    const Bytes& _getPtr();

    // Closes the file behind the stream, if any; later reads of a file
    // stream fail. A memory buffer stays readable.
    virtual void close();

    // --- status (additions) ---------------------------------------------------
    // The source could not be read (missing or unreadable file, no source).
    bool failed() const { return m_bFailed; }
    // Some read asked for more bytes than were left (or failed).
    bool truncated() const { return m_bShort; }
    // The read position has reached the end of the data.
    bool eof() const { return static_cast<int64_t>(m_iPos) >= contentSize(); }
    int64_t position() const { return static_cast<int64_t>(m_iPos); }
    int64_t contentSize() const;
    // The platform's reason when the file could not be read.
    const Platform::FileError& fileError() const;

  protected:
    friend class Connector;
    friend class DataInputStream;

    struct Source {
        enum class Kind { File, Memory } kind = Kind::Memory;
        Bytes data;
        bool readable = true;      // false: the file could not be read
        Platform::FileError error; // why not
    };

    // Up to len bytes from the read position into buf; returns the count
    // (0 at the end). Throws EOFException when the file could not be read,
    // IOException with neither a file nor a buffer.
    int32_t _read(int8_t* buf, int32_t len);
    // _read of exactly n bytes for the typed reads: missing bytes become 0
    // and mark truncated(); never throws.
    void readFullOrZero(uint8_t* buf, int32_t n);

    std::shared_ptr<Source> m_src; // shared by the data streams built on it
    size_t m_iPos = 0;
    bool m_bFailed = false;
    bool m_bShort = false;
};

class DataInputStream : public InputStream {
  public:
    DataInputStream() = default;
    explicit DataInputStream(Bytes buffer) : InputStream(std::move(buffer)) {}
    // Shares the other stream's file or buffer; reads from its start.
    explicit DataInputStream(const InputStream& in);

    int8_t readByte();
    int16_t readShort();
    int32_t readInt();
    int64_t readLong();
};

// A stream over a copy of length bytes of buf from offset. Offset and length
// are clamped to the buffer: a negative offset counts as 0, a
// negative length as 0, and the copy stops at the buffer's end.
class ByteArrayInputStream : public InputStream {
  public:
    ByteArrayInputStream(const Bytes& buf, int32_t offset, int32_t length);
    explicit ByteArrayInputStream(const Bytes& buf) : InputStream(buf) {}
};

class OutputStream {
  public:
    using Bytes = std::vector<int8_t>;

    // A stream into a growing memory buffer (HTTP request bodies, tests).
    OutputStream();
    virtual ~OutputStream() = default;
    OutputStream(const OutputStream&) = default;
    OutputStream& operator=(const OutputStream&) = default;
    OutputStream(OutputStream&&) noexcept = default;
    OutputStream& operator=(OutputStream&&) noexcept = default;

    // Nothing when len <= 0; off and len are clamped to b.
    void write(const Bytes& b, int32_t off, int32_t len);
    void write(const Bytes& b) { write(b, 0, static_cast<int32_t>(b.size())); }
    void write(const int8_t* b, int32_t len);
    // len elements from off, each as two big-endian bytes.
    void write(const std::vector<int16_t>& dt, int32_t off, int32_t len);
    void write(const std::vector<int16_t>& dt) { write(dt, 0, static_cast<int32_t>(dt.size())); }

    // OutputStream::close does nothing (returns ok()); a DataOutputStream
    // over a save file commits it (see there). Virtual, so closing through a
    // base reference still saves.
    virtual bool close() { return ok(); }

    // The bytes written so far (the request body, or a save not yet committed).
    const Bytes& toByteArray() const;
    size_t size() const { return toByteArray().size(); }
    // False when the stream has no usable file, or its save failed.
    bool ok() const;
    // The platform's reason for the last failure (err 0 when none).
    const Platform::FileError& fileError() const;

  protected:
    friend class Connector;

    struct Sink {
        enum class Kind { Memory, File, None } kind = Kind::Memory;
        Bytes data;
        Platform* platform = nullptr; // File: where to write
        Platform::Area area = Platform::Area::Save;
        std::string name;
        bool closed = false; // File: committed (or failed) and forgotten
        bool failed = false; // None, or the commit failed
        Platform::FileError error;
    };
    void append(const int8_t* b, size_t n);

    std::shared_ptr<Sink> m_sink; // shared by the data streams built on it
};

class DataOutputStream : public OutputStream {
  public:
    DataOutputStream() = default;
    // Appends to the other stream's buffer or file.
    explicit DataOutputStream(const OutputStream& out) : OutputStream(out) {}

    void writeByte(int32_t v);
    void writeShort(int32_t v);
    void writeInt(int32_t v);
    void writeLong(int64_t v);

    // For a save file: writes everything collected through
    // Platform::writeFileAtomic (temporary file, fsync, rename) and forgets
    // the file. Returns true when the file now holds exactly these bytes. On
    // failure the old file is untouched and the message box "ファイル
    // savedata.bin のオープンに失敗しました\nErrNo=%d\n%s" is shown. Closing
    // again returns the first result without writing. Without close() nothing
    // is written. For a memory stream: returns true.
    bool close() override;
};
