/*
 * Reads and writes the binary kit file. It starts with a resource header, followed by a "TPF0"
 * object stream holding one component whose "List" property is a collection of item records.
 * KitReader walks the stream through small typed readers and fills a TWaveCollection as it goes.
 * KitWriter builds the whole image in memory, then patches the length field once the size is
 * known. That is why writeKitStream and saveKitFile both take a finished image instead of
 * streaming.
 */
#include "kits/KitFile.h"

#include "common/Errors.h"
#include "common/Files.h"
#include "common/Stream.h"
#include "sound/WaveCollection.h"

#include <cstring>

namespace dt {

namespace {

constexpr uint8_t ResourceMarker = 0xFF;
constexpr uint16_t ResourceType = 10;
constexpr char ResourceName[] = "VEXALINWAVECOLLECTION";
constexpr uint16_t ResourceFlags = 0x1030;
// The length field comes after the marker (1 byte), the type (2), the name with its zero (22) and
// the flags (2): 1 + 2 + 22 + 2 = 27.
constexpr int64_t LengthFieldOffset = 27;
// The longest resource header the reader looks at for the name's end.
constexpr int64_t HeaderProbeSize = 79;
constexpr char Signature[] = "TPF0";
constexpr char ComponentClass[] = "TWaveCollectionComponent";

enum ValueType : uint8_t {
    vaNull = 0x00,
    vaList = 0x01,
    vaInt8 = 0x02,
    vaInt16 = 0x03,
    vaInt32 = 0x04,
    vaString = 0x06,
    vaIdent = 0x07,
    vaFalse = 0x08,
    vaTrue = 0x09,
    vaBinary = 0x0A,
    vaLString = 0x0C,
    vaCollection = 0x0E,
};

[[noreturn]] void invalidFormat()
{
    throw EFilerError("Invalid stream format");
}

// Property and identifier names compare without regard to Latin-1 letter case.
bool sameName(const std::string& a, const char* b)
{
    return lowerLatin1(a) == lowerLatin1(b);
}

class KitReader {
public:
    explicit KitReader(Stream& stream) : stream_(stream) { }

    // The writer's three closing vaNull bytes are consumed in order. The first ends the collection
    // inside readList, the second is the zero length that ends the property loop, and the third is
    // checked below as the empty child list.
    void read(TWaveCollection& kit)
    {
        readHeader();
        readFlags();
        // Both names are length-prefixed and are read only to move past them; neither is checked.
        text(byte()); // class name
        text(byte()); // object name
        for (uint8_t length; (length = byte()) != 0;) {
            const std::string property = text(length);
            if (!sameName(property, "List"))
                throw EFilerError("Property does not exist");
            readList(kit);
        }
        if (byte() != vaNull) // a kit component has no children
            invalidFormat();
    }

private:
    void readHeader()
    {
        const int64_t start = stream_.Position();
        uint8_t head[HeaderProbeSize] = {};
        // Fewer than HeaderProbeSize bytes are fine when the stream is short, as long as the
        // name's closing zero lies among them.
        const int64_t got = stream_.Read(head, HeaderProbeSize);
        // The marker 0xFF comes first, then the type as a little-endian 16-bit value that must
        // equal ResourceType.
        if (got < 3 || head[0] != ResourceMarker || (head[1] | head[2] << 8) != ResourceType)
            invalidFormat();
        const auto* nameEnd = static_cast<const uint8_t*>(std::memchr(head + 3, 0, static_cast<size_t>(got - 3)));
        if (!nameEnd)
            invalidFormat();
        // The flags and the length after the name are not needed to read on.
        stream_.SetPosition(start + (nameEnd - head) + 1 + 6);
        char signature[4] = {};
        if (stream_.Read(signature, 4) != 4 || std::memcmp(signature, Signature, 4) != 0)
            invalidFormat();
    }

    void readFlags()
    {
        const uint8_t flags = byte();
        // Only a byte with all four high bits set is a flags byte; anything else is the class
        // name's length, so the reader steps back one byte. This writer writes no flags byte: its
        // class name length, 24 (0x18), takes the step back.
        if ((flags & 0xF0) != 0xF0) {
            stream_.Seek(-1, Stream::Origin::Current);
            return;
        }
        // With bit 0x02 set, a typed integer follows; it is read and discarded.
        if (flags & 0x02)
            integer(byte());
    }

    void readList(TWaveCollection& kit)
    {
        if (byte() != vaCollection)
            invalidFormat();
        // Items already in the kit are dropped only once a valid collection marker has been seen.
        kit.Clear();
        for (uint8_t next; (next = byte()) != vaNull;) {
            // An item may start with an integer before its vaList. It is read and not used, so
            // items from this writer, which writes none, read back the same.
            if (next == vaInt8 || next == vaInt16 || next == vaInt32) {
                integer(next);
                next = byte();
            }
            // The item is added before its vaList is checked, so a bad marker leaves an empty item
            // behind.
            TWaveCollectionItem& item = kit.Add();
            if (next != vaList)
                invalidFormat();
            // Each item's properties run until a zero length byte, which is the vaNull this writer
            // ends each item with.
            for (uint8_t length; (length = byte()) != 0;)
                readItemProperty(item, text(length));
        }
    }

    void readItemProperty(TWaveCollectionItem& item, const std::string& property)
    {
        if (sameName(property, "Name")) {
            const uint8_t type = byte();
            // vaString has a one-byte length and vaLString a four-byte little-endian length.
            if (type == vaString)
                item.SetName(text(byte()));
            else if (type == vaLString)
                item.SetName(text(u32()));
            else
                invalidFormat();
        } else if (sameName(property, "Looped")) {
            item.SetLooped(boolean());
        } else if (sameName(property, "MaxPlayingCount")) {
            item.SetMaxPlayingCount(integer(byte()));
        } else if (sameName(property, "Wave.WAVE")) {
            if (byte() != vaBinary)
                invalidFormat();
            // The WAV image gets its own memory stream, bounded by the length read here, so its
            // loader sees only these bytes.
            MemoryStream image(block(u32()));
            item.Wave().LoadFromStream(image);
        } else {
            throw EFilerError("Property does not exist");
        }
    }

    bool boolean()
    {
        const uint8_t type = byte();
        // Accepts either tag value, or an identifier False or True in any letter case.
        if (type == vaFalse || type == vaTrue)
            return type == vaTrue;
        if (type == vaIdent) {
            const std::string ident = text(byte());
            if (sameName(ident, "False"))
                return false;
            if (sameName(ident, "True"))
                return true;
        }
        invalidFormat();
    }

    // Reads a little-endian signed integer of the width the tag names and sign-extends it. For
    // example, vaInt16 with bytes 0xFE 0xFF gives −2.
    int32_t integer(uint8_t type)
    {
        uint8_t bytes[4] = {};
        switch (type) {
        case vaInt8:
            stream_.ReadBuffer(bytes, 1);
            return static_cast<int8_t>(bytes[0]);
        case vaInt16:
            stream_.ReadBuffer(bytes, 2);
            return static_cast<int16_t>(bytes[0] | bytes[1] << 8);
        case vaInt32:
            stream_.ReadBuffer(bytes, 4);
            // bytes[3] is widened to uint32_t before the shift, because shifting a promoted int by
            // 24 with the top bit set would overflow. u32 does the same.
            return static_cast<int32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16
                                        | static_cast<uint32_t>(bytes[3]) << 24);
        default:
            invalidFormat();
        }
    }

    uint8_t byte()
    {
        uint8_t value = 0;
        stream_.ReadBuffer(&value, 1);
        return value;
    }

    uint32_t u32()
    {
        uint8_t b[4];
        stream_.ReadBuffer(b, 4);
        return b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
    }

    // A length read from the file is believed only as far as the bytes are
    // there, so a damaged length cannot reserve memory for nothing.
    std::vector<uint8_t> block(int64_t length)
    {
        if (length > stream_.Remaining())
            throw EReadError("Stream read error");
        std::vector<uint8_t> value(static_cast<size_t>(length));
        stream_.ReadBuffer(value.data(), length);
        return value;
    }

    std::string text(int64_t length)
    {
        const auto bytes = block(length);
        // The bytes are taken as they stand, with no change of encoding.
        return std::string(bytes.begin(), bytes.end());
    }

    Stream& stream_;
};

class KitWriter {
public:
    std::vector<uint8_t> write(const TWaveCollection& kit)
    {
        out_.push_back(ResourceMarker);
        u16(ResourceType);
        raw(ResourceName, sizeof ResourceName); // the name with its closing zero
        u16(ResourceFlags);
        // This is a placeholder for the length, patched once the whole image exists.
        u32(0);
        raw(Signature, 4);
        shortText(ComponentClass);
        shortText("");
        shortText("List");
        out_.push_back(vaCollection);
        for (int i = 0; i < kit.Count(); ++i)
            item(kit.Items(i));
        // One vaNull ends the collection, one ends the component's properties, and one ends its
        // empty child list.
        out_.insert(out_.end(), {vaNull, vaNull, vaNull});
        // The length counts everything from the signature on, that is, after the length field. An
        // image of 131 bytes stores 100, little-endian, in bytes 27 to 30.
        const auto length = static_cast<uint32_t>(out_.size() - (LengthFieldOffset + 4));
        for (int i = 0; i < 4; ++i)
            out_[static_cast<size_t>(LengthFieldOffset + i)] = static_cast<uint8_t>(length >> (8 * i));
        // out_ is moved out, so a KitWriter writes one kit, which is how kitFileBytes uses it.
        return std::move(out_);
    }

private:
    void item(const TWaveCollectionItem& item)
    {
        out_.push_back(vaList);
        // An empty name is not written, so reading it back leaves the item's name untouched.
        if (!item.Name().empty()) {
            shortText("Name");
            const std::string& name = item.Name();
            // Up to 255 bytes fit a one-byte length; longer names use vaLString with a four-byte
            // length.
            if (name.size() <= 255) {
                out_.push_back(vaString);
                shortText(name);
            } else {
                out_.push_back(vaLString);
                u32(static_cast<uint32_t>(name.size()));
                raw(name.data(), name.size());
            }
        }
        shortText("Looped");
        out_.push_back(item.Looped() ? vaTrue : vaFalse);
        shortText("MaxPlayingCount");
        integer(item.MaxPlayingCount());
        shortText("Wave.WAVE");
        out_.push_back(vaBinary);
        MemoryStream image;
        item.Wave().SaveToStream(image);
        u32(static_cast<uint32_t>(image.Size()));
        raw(image.Bytes().data(), image.Bytes().size());
        out_.push_back(vaNull);
    }

    void integer(int32_t value)
    {
        // Uses the smallest width that holds the value: 100 is vaInt8, 1000 is vaInt16 and 70000
        // is vaInt32. −200 is vaInt16, stored as 0x38 0xFF.
        if (value >= -128 && value <= 127) {
            out_.push_back(vaInt8);
            out_.push_back(static_cast<uint8_t>(value));
        } else if (value >= -32768 && value <= 32767) {
            out_.push_back(vaInt16);
            u16(static_cast<uint16_t>(value));
        } else {
            out_.push_back(vaInt32);
            u32(static_cast<uint32_t>(value));
        }
    }

    void shortText(const std::string& text)
    {
        // The length is one byte, so callers pass at most 255 bytes.
        out_.push_back(static_cast<uint8_t>(text.size()));
        raw(text.data(), text.size());
    }

    void raw(const void* bytes, size_t count)
    {
        const auto* p = static_cast<const uint8_t*>(bytes);
        out_.insert(out_.end(), p, p + count);
    }

    void u16(uint16_t value)
    {
        out_.push_back(static_cast<uint8_t>(value));
        out_.push_back(static_cast<uint8_t>(value >> 8));
    }

    void u32(uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            out_.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }

    std::vector<uint8_t> out_;
};

} // namespace

void readKitStream(Stream& stream, TWaveCollection& kit)
{
    KitReader(stream).read(kit);
}

void loadKitStream(Stream& stream, TWaveCollection& kit)
{
    // Clearing here as well as in readList means a file that fails before its list still leaves
    // the kit empty.
    kit.Clear();
    readKitStream(stream, kit);
    kit.InitializeLoaded();
}

std::vector<uint8_t> kitFileBytes(const TWaveCollection& kit)
{
    return KitWriter().write(kit);
}

void writeKitStream(Stream& stream, const TWaveCollection& kit)
{
    const auto bytes = kitFileBytes(kit);
    stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

void loadKitFile(const std::string& path, TWaveCollection& kit)
{
    // Opening and reading the whole file happen before loadKitStream clears the kit.
    FileStream file(path, FileStream::Mode::OpenRead);
    std::vector<uint8_t> bytes(static_cast<size_t>(file.Size()));
    file.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    MemoryStream image(std::move(bytes));
    loadKitStream(image, kit);
}

void saveKitFile(const std::string& path, const TWaveCollection& kit)
{
    // The full image is built before the file is touched.
    saveFileAtomic(path, kitFileBytes(kit));
}

} // namespace dt
