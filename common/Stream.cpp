/*
 * Implements the byte streams. The base class builds Size, Remaining and the all-or-nothing
 * ReadBuffer and WriteBuffer on the subclasses' Read, Write and Seek. MemoryStream keeps its bytes
 * and position in a vector, and FileStream wraps a POSIX descriptor to a regular file. Short
 * transfers are reported by count and turned into exceptions only by the Buffer calls.
 */
#include "common/Stream.h"

#include "common/Errors.h"
#include "common/Files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace dt {

int64_t Stream::Size()
{
    // Measures by seeking to the end and back, so the position is the same after the call as
    // before it.
    const int64_t position = Seek(0, Origin::Current);
    const int64_t size = Seek(0, Origin::End);
    Seek(position, Origin::Begin);
    return size;
}

int64_t Stream::Remaining()
{
    const int64_t position = Position();
    // A Seek may leave the position past the end, which would make the plain difference negative.
    return std::max<int64_t>(0, Size() - position);
}

void Stream::ReadBuffer(void* buffer, int64_t count)
{
    if (count > 0 && Read(buffer, count) != count)
        throw EReadError("Stream read error");
}

void Stream::WriteBuffer(const void* buffer, int64_t count)
{
    if (count > 0 && Write(buffer, count) != count)
        throw EWriteError("Stream write error");
}

int64_t MemoryStream::Read(void* buffer, int64_t count)
{
    const int64_t size = Size();
    if (count <= 0 || position_ >= size)
        return 0;
    const int64_t n = std::min(count, size - position_);
    std::memcpy(buffer, bytes_.data() + position_, static_cast<size_t>(n));
    position_ += n;
    return n;
}

int64_t MemoryStream::Write(const void* buffer, int64_t count)
{
    if (count <= 0)
        return 0;
    const int64_t end = position_ + count;
    // Writing past the end grows the vector; a gap left by an earlier Seek past the end is filled
    // with zero bytes.
    if (end > Size())
        bytes_.resize(static_cast<size_t>(end));
    std::memcpy(bytes_.data() + position_, buffer, static_cast<size_t>(count));
    position_ = end;
    return count;
}

int64_t MemoryStream::Seek(int64_t offset, Origin origin)
{
    const int64_t base = origin == Origin::Begin ? 0 : origin == Origin::Current ? position_ : Size();
    position_ = std::max<int64_t>(0, base + offset);
    return position_;
}

void MemoryStream::SetSize(int64_t size)
{
    bytes_.resize(static_cast<size_t>(std::max<int64_t>(0, size)));
    // Shrinking pulls the position back to the new end; growing leaves it where it is.
    position_ = std::min(position_, Size());
}

std::vector<uint8_t> MemoryStream::TakeBytes()
{
    position_ = 0;
    // The stream is left empty at position 0, ready for reuse.
    return std::exchange(bytes_, {});
}

FileStream::FileStream(const std::string& path, Mode mode) : path_(path)
{
    // Opened without blocking so that a named pipe cannot stall the open;
    // anything but a regular file is refused below.
    int flags = O_CLOEXEC | O_NONBLOCK;
    switch (mode) {
    case Mode::OpenRead:
        flags |= O_RDONLY;
        break;
    case Mode::OpenReadWrite:
        flags |= O_RDWR;
        break;
    case Mode::Create:
        flags |= O_RDWR | O_CREAT | O_TRUNC;
        break;
    }
    const std::string message = (mode == Mode::Create ? "Cannot create file " : "Cannot open file ") + path;
    fd_ = ::open(toFsPath(path).c_str(), flags, 0644);
    if (fd_ < 0) {
        if (mode == Mode::Create)
            throw EFCreateError(message);
        throw EFOpenError(message);
    }
    struct stat info { };
    // The check is made on the open descriptor rather than on the path, so a directory, device or
    // pipe is refused even though the open succeeded.
    if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        if (mode == Mode::Create)
            throw EFCreateError(message);
        throw EFOpenError(message);
    }
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
}

FileStream::~FileStream()
{
    if (fd_ >= 0)
        ::close(fd_);
}

int64_t FileStream::Read(void* buffer, int64_t count)
{
    int64_t total = 0;
    auto* out = static_cast<uint8_t*>(buffer);
    while (total < count) {
        const ssize_t got = ::read(fd_, out + total, static_cast<size_t>(count - total));
        // A read interrupted by a signal is retried; end of file or an error stops the loop, and
        // the short total is returned.
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        total += got;
    }
    return total;
}

int64_t FileStream::Write(const void* buffer, int64_t count)
{
    int64_t total = 0;
    const auto* in = static_cast<const uint8_t*>(buffer);
    while (total < count) {
        const ssize_t put = ::write(fd_, in + total, static_cast<size_t>(count - total));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            break;
        total += put;
    }
    return total;
}

int64_t FileStream::Seek(int64_t offset, Origin origin)
{
    int64_t base = 0;
    if (origin == Origin::Current)
        base = ::lseek(fd_, 0, SEEK_CUR);
    else if (origin == Origin::End)
        base = Size();
    // Every origin is turned into an absolute SEEK_SET target clamped at zero; targets past the
    // end are allowed.
    const off_t result = ::lseek(fd_, std::max<int64_t>(0, base + offset), SEEK_SET);
    if (result < 0)
        throw EReadError("Stream read error");
    return result;
}

void FileStream::SetSize(int64_t size)
{
    // Truncation leaves the file position where it was.
    if (::ftruncate(fd_, std::max<int64_t>(0, size)) != 0)
        throw EWriteError("Stream write error");
}

int64_t FileStream::Size()
{
    struct stat info { };
    if (::fstat(fd_, &info) != 0)
        throw EReadError("Stream read error");
    return info.st_size;
}

} // namespace dt
