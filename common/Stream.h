#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace dt {

// A seekable byte stream.  Read and Write move as many bytes as they can and
// say how many; ReadBuffer and WriteBuffer insist on the whole count.
class Stream {
public:
    enum class Origin { Begin, Current, End };

    virtual ~Stream() = default;

    virtual int64_t Read(void* buffer, int64_t count) = 0;
    virtual int64_t Write(const void* buffer, int64_t count) = 0;
    // Returns the new position.  Positions below zero become zero; positions
    // past the end are allowed and read nothing.
    virtual int64_t Seek(int64_t offset, Origin origin) = 0;
    virtual void SetSize(int64_t size) = 0;
    virtual int64_t Size();

    int64_t Position() { return Seek(0, Origin::Current); }
    void SetPosition(int64_t position) { Seek(position, Origin::Begin); }
    // Bytes between the position and the end, never negative.
    int64_t Remaining();

    // Throw EReadError "Stream read error" / EWriteError "Stream write error"
    // when fewer than count bytes move.
    void ReadBuffer(void* buffer, int64_t count);
    void WriteBuffer(const void* buffer, int64_t count);

protected:
    Stream() = default;
    Stream(const Stream&) = default;
    Stream& operator=(const Stream&) = default;
};

// A stream over a growable block of memory.
class MemoryStream : public Stream {
public:
    MemoryStream() = default;
    explicit MemoryStream(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) { }

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, Origin origin) override;
    void SetSize(int64_t size) override;
    int64_t Size() override { return static_cast<int64_t>(bytes_.size()); }

    const std::vector<uint8_t>& Bytes() const { return bytes_; }
    std::vector<uint8_t> TakeBytes();

private:
    std::vector<uint8_t> bytes_;
    int64_t position_ = 0;
};

// A stream over a regular file, which it opens and closes itself.
class FileStream : public Stream {
public:
    enum class Mode {
        OpenRead,      // existing file, read only; "Cannot open file %s"
        OpenReadWrite, // existing file, read and write; "Cannot open file %s"
        Create,        // created or truncated, read and write; "Cannot create file %s"
    };

    FileStream(const std::string& path, Mode mode);
    ~FileStream() override;
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, Origin origin) override;
    void SetSize(int64_t size) override;
    int64_t Size() override;

    const std::string& Path() const { return path_; }

private:
    std::string path_;
    int fd_ = -1;
};

} // namespace dt
