#include "sequencer/Sequencer.h"

#include "common/Files.h"
#include "common/Stream.h"
#include "kits/KitFile.h"
#include "kits/KitList.h"
#include "sound/jack/MidiOutPort.h"

namespace dt {

void TSequence::GetDrumLibrary()
{
    // The kit is read whole into a list of its own before it replaces the
    // current one: a damaged file leaves the kit the program had, listed and
    // playing, so the person can go on and load another.
    FileStream file(InWorkingFolder(KitFileName), FileStream::Mode::OpenRead);
    std::vector<uint8_t> bytes(static_cast<size_t>(file.Size()));
    file.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    {
        MemoryStream image(bytes);
        TWaveCollection check;
        readKitStream(image, check);
    }
    MemoryStream image(std::move(bytes));
    // Nothing the old kit started keeps sounding on the gear the MIDI
    // output drives.
    if (MidiOutPort* out = MidiOut())
        out->allNotesOff();
    loadKitStream(image, DXWaveList1.Items());
    if (!FirstKitLoad && forms.Kit_List)
        forms.Kit_List->PaintLabels();
    FirstKitLoad = false;

    KitFileName = fileNamePart(KitFileName);
    const std::string displayName =
        KitFileName.size() >= 4 ? KitFileName.substr(0, KitFileName.size() - 4) : std::string();
    if (forms.Kit_List) {
        forms.Kit_List->window.setCaption("Kit List");
        forms.Kit_List->window.setCaption(displayName + "-" + forms.Kit_List->window.caption());
    }

    std::vector<std::string> names;
    names.reserve(static_cast<size_t>(DXWaveList1.Items().Count()) + 32);
    const auto& items = DXWaveList1.Items();
    KitLastIndex = items.Count() - 1;
    for (int i = 0; i < items.Count(); ++i)
        names.push_back(items.Items(i).Name());
    for (int n = 1; n <= 32; ++n)
        names.push_back("Sample" + std::to_string(n));
    ComboBox1.assignItems(names);
}

void TSequence::SoundLibrary1Click()
{
    UserDialogs::FileRequest request;
    request.title = "Drum Kit Library";
    request.filter = "dxg|*.dxg";
    request.folder = WorkingFolder;
    const auto chosen = dialogs().openFile(request);
    if (!chosen || chosen->empty() || *chosen == ".dxg")
        return;

    // Volume and pan follow the position in the kit, not the name.  Only
    // positions both kits have carry over, so smaller kits switch cleanly.
    struct Carried {
        int volume;
        int pan;
    };
    std::vector<Carried> carried;
    for (int p = 1; p <= 16 && p <= KitLastIndex; ++p) {
        const auto& item = DXWaveList1.Items().Find(ComboBox1.item(p));
        carried.push_back({item.Volume(), item.Pan()});
    }

    KitFileName = *chosen;
    GetDrumLibrary();

    for (int p = 1; p <= static_cast<int>(carried.size()) && p <= KitLastIndex; ++p) {
        auto& item = DXWaveList1.Items().Find(ComboBox1.item(p));
        item.SetVolume(carried[static_cast<size_t>(p - 1)].volume);
        item.SetPan(carried[static_cast<size_t>(p - 1)].pan);
    }
}

} // namespace dt
