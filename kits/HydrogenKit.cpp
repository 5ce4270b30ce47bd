/*
 * Parses the text of a drumkit.xml into a KitDescription: the kit's name and, for each instrument
 * that has one, a single sample with the line that names it. Reader walks the elements
 * depth-first, going from read to readInstruments to readInstrument, and then to readComponent or
 * readLayer. Each loop skips elements it does not know, so the stream always resumes after the
 * matching end tag. Sounds and counters all collect in the one kit_ member. An XML error ends
 * every loop, and read() then throws it with the current line.
 */
#include "kits/HydrogenKit.h"

#include <QXmlStreamReader>

#include <optional>
#include <vector>

namespace dt {

namespace {

// One velocity layer: its sample as written, the line of its <filename>, and its velocity range.
// The range is 0 to 1 when <min> or <max> is absent or not a number.
struct Layer {
    std::string sample;
    int line = 0;
    double min = 0;
    double max = 1;
};

// Holds an instrument while it is read. single is a <filename> standing directly in the instrument
// and is used only when no layer yields a sample. components counts the <instrumentComponent>
// elements seen so far.
struct Instrument {
    std::string name;
    std::vector<Layer> layers; // of the first component, or of the instrument itself
    std::optional<Layer> single;
    int components = 0;
};

// Gives `otherwise` for empty or malformed text, so a layer written <max></max> keeps 1.
double numberOf(const QString& text, double otherwise)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? value : otherwise;
}

// The layer played at full velocity.
const Layer* fullVelocityLayer(const std::vector<Layer>& layers)
{
    // Layers without a sample are passed over. The first layer whose range holds 1.0 wins at once;
    // otherwise the one with the highest max wins, the earlier one on a tie. For example, ranges
    // 0–0.5 and 0.5–0.9 give the second. An empty vector gives null.
    const Layer* loudest = nullptr;
    for (const Layer& layer : layers) {
        if (layer.sample.empty())
            continue;
        if (layer.min <= 1.0 && layer.max >= 1.0)
            return &layer;
        if (!loudest || layer.max > loudest->max)
            loudest = &layer;
    }
    return loudest;
}

class Reader {
public:
    // fromRawData wraps the caller's bytes without copying them, so `xml` must outlive the reader,
    // as it does inside readHydrogenKit.
    Reader(const std::string& xml, std::string file)
        : xml_(QByteArray::fromRawData(xml.data(), static_cast<qsizetype>(xml.size()))), file_(std::move(file))
    {
    }

    KitDescription read()
    {
        if (!xml_.readNextStartElement() || xml_.name() != QLatin1String("drumkit_info"))
            fail("it is not a Hydrogen drum kit (no <drumkit_info>)");
        while (xml_.readNextStartElement()) {
            if (xml_.name() == QLatin1String("name"))
                kit_.name = text();
            else if (xml_.name() == QLatin1String("instrumentList"))
                readInstruments();
            else
                xml_.skipCurrentElement();
        }
        // readNextStartElement also returns false on a parse error, so reaching the end of the
        // loop alone does not mean the file was whole.
        if (xml_.hasError())
            fail(xml_.errorString().toStdString());
        return kit_;
    }

private:
    [[noreturn]] void fail(const std::string& what)
    {
        throw EKitImportError(kitFileMessage(file_, static_cast<int>(xml_.lineNumber()), what));
    }

    // IncludeChildElements gathers the text of nested elements instead of stopping with an error.
    std::string text() { return xml_.readElementText(QXmlStreamReader::IncludeChildElements).trimmed().toStdString(); }

    void readInstruments()
    {
        while (xml_.readNextStartElement()) {
            if (xml_.name() == QLatin1String("instrument"))
                readInstrument();
            else
                xml_.skipCurrentElement();
        }
    }

    Layer readLayer()
    {
        Layer layer;
        while (xml_.readNextStartElement()) {
            if (xml_.name() == QLatin1String("filename")) {
                // The line is taken before text(), which leaves the reader at the element's end
                // tag.
                layer.line = static_cast<int>(xml_.lineNumber());
                layer.sample = text();
            } else if (xml_.name() == QLatin1String("min")) {
                layer.min = numberOf(xml_.readElementText(), 0);
            } else if (xml_.name() == QLatin1String("max")) {
                layer.max = numberOf(xml_.readElementText(), 1);
            } else {
                xml_.skipCurrentElement();
            }
        }
        return layer;
    }

    void readComponent(Instrument& instrument)
    {
        // Only the first component's layers are kept. Every <layer> of a later component adds one
        // to ignored, whether or not it names a sample.
        const bool first = instrument.components++ == 0;
        while (xml_.readNextStartElement()) {
            if (xml_.name() == QLatin1String("layer") && first) {
                instrument.layers.push_back(readLayer());
            } else if (xml_.name() == QLatin1String("layer")) {
                ++kit_.ignored;
                xml_.skipCurrentElement();
            } else {
                xml_.skipCurrentElement();
            }
        }
    }

    void readInstrument()
    {
        Instrument instrument;
        while (xml_.readNextStartElement()) {
            const auto name = xml_.name();
            if (name == QLatin1String("name")) {
                instrument.name = text();
            } else if (name == QLatin1String("filename")) {
                Layer layer;
                layer.line = static_cast<int>(xml_.lineNumber());
                layer.sample = text();
                instrument.single = layer;
            } else if (name == QLatin1String("layer")) {
                instrument.layers.push_back(readLayer());
            } else if (name == QLatin1String("instrumentComponent")) {
                readComponent(instrument);
            } else {
                xml_.skipCurrentElement();
            }
        }
        // After an XML error the instrument is dropped without being counted; read() then reports
        // the error.
        if (xml_.hasError())
            return;
        const Layer* chosen = fullVelocityLayer(instrument.layers);
        if (!chosen && instrument.single && !instrument.single->sample.empty())
            chosen = &*instrument.single;
        if (!chosen) {
            ++kit_.silent;
            return;
        }
        int others = 0;
        for (const Layer& layer : instrument.layers)
            others += &layer != chosen && !layer.sample.empty() ? 1 : 0;
        kit_.ignored += others;
        kit_.sounds.push_back({instrument.name, chosen->sample, chosen->line});
    }

    QXmlStreamReader xml_;
    std::string file_;
    KitDescription kit_;
};

} // namespace

KitDescription readHydrogenKit(const std::string& xml, const std::string& file)
{
    Reader reader(xml, file);
    return reader.read();
}

} // namespace dt
