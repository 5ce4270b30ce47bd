/*
 * Keeps an ordered, owning list of named sound items, with a case-insensitive name hash, and plays
 * each item through one main platform sound buffer plus duplicates of it. Names are folded by
 * lowerLatin1, and each item sits in one doubly linked bucket chain; the item is relinked on every
 * rename and unlinked on delete, while its index follows its place in the vector. An item makes
 * buffers only on its collection's device, which TDXWaveList sets and clears as the device reports
 * initialize, finalize, restore and destroy events. Play takes a free or new duplicate, or reuses
 * the oldest one, and tries once more when a restore replaced the buffers during the attempt.
 */
#include "sound/WaveCollection.h"

#include "common/Errors.h"

#include <chrono>
#include <functional>
#include <thread>

namespace dt {

std::string lowerLatin1(std::string text)
{
    // Only bytes in the two capital ranges move up by 0x20: 'K' becomes 'k', and 0xC0 becomes
    // 0xE0. Every other byte, 0xD7 included, stays as it is.
    for (char& c : text) {
        const auto code = static_cast<unsigned char>(c);
        // A-Z, and the Latin-1 capitals À..Þ except the multiplication sign.
        if ((code >= 'A' && code <= 'Z') || (code >= 0xC0 && code <= 0xDE && code != 0xD7))
            c = static_cast<char>(code + 0x20);
    }
    return text;
}

void THashCollectionItem::SetName(const std::string& name)
{
    // The bucket depends on the name, so the item must leave the old name's chain before the name
    // changes. It then goes to the head of the new name's chain.
    collection_->unlink(*this);
    name_ = name;
    lowerName_ = lowerLatin1(name);
    collection_->link(*this);
}

int THashCollection::bucketOf(const std::string& lowerName)
{
    const size_t length = lowerName.size();
    // The hash uses the length, the first byte and the second-to-last byte. For "kick": 4*16 +
    // 'k'(107) + 'c'(99) = 270, and 270 % 256 = 14. For a one-byte name the hash is only 16, and
    // for an empty name it is 0.
    size_t hash = length * 16;
    if (length >= 2)
        hash += static_cast<unsigned char>(lowerName[0]) + static_cast<unsigned char>(lowerName[length - 2]);
    return static_cast<int>(hash % BucketCount);
}

void THashCollection::link(THashCollectionItem& item)
{
    // The new item goes in at the head of its chain. FindItem walks from the head, so it finds the
    // most recently linked item among equal names first.
    item.bucket_ = bucketOf(item.lowerName_);
    THashCollectionItem*& head = buckets_[static_cast<size_t>(item.bucket_)];
    item.previous_ = nullptr;
    item.next_ = head;
    if (head)
        head->previous_ = &item;
    head = &item;
}

void THashCollection::unlink(THashCollectionItem& item)
{
    // A bucket of -1 marks an item that is not linked, so unlinking twice does nothing.
    if (item.bucket_ < 0)
        return;
    if (item.previous_)
        item.previous_->next_ = item.next_;
    else
        buckets_[static_cast<size_t>(item.bucket_)] = item.next_;
    if (item.next_)
        item.next_->previous_ = item.previous_;
    item.previous_ = item.next_ = nullptr;
    item.bucket_ = -1;
}

std::unique_ptr<THashCollectionItem> THashCollection::CreateItem()
{
    return std::unique_ptr<THashCollectionItem>(new THashCollectionItem(*this));
}

THashCollectionItem& THashCollection::addItem()
{
    auto item = CreateItem();
    // The index is taken before push_back, so it equals the item's position in items_.
    item->index_ = Count();
    link(*item);
    items_.push_back(std::move(item));
    return *items_.back();
}

void THashCollection::checkIndex(int index) const
{
    if (index < 0 || index >= Count())
        throw Exception(formatMessage("List index out of bounds (%s)", std::to_string(index)));
}

THashCollectionItem& THashCollection::Item(int index)
{
    checkIndex(index);
    return *items_[static_cast<size_t>(index)];
}

const THashCollectionItem& THashCollection::Item(int index) const
{
    checkIndex(index);
    return *items_[static_cast<size_t>(index)];
}

void THashCollection::Clear()
{
    items_.clear();
    // Every chain pointed into the items that were just destroyed, so all bucket heads must be
    // reset.
    buckets_.fill(nullptr);
}

void THashCollection::Delete(int index)
{
    checkIndex(index);
    // The item is unlinked before erase destroys it; otherwise its neighbours would keep a
    // dangling pointer to it.
    unlink(*items_[static_cast<size_t>(index)]);
    items_.erase(items_.begin() + index);
    // Deleting index 1 of four items gives the former items 2 and 3 the indexes 1 and 2, which
    // keeps index_ equal to the vector position.
    for (size_t i = static_cast<size_t>(index); i < items_.size(); ++i)
        --items_[i]->index_;
}

THashCollectionItem* THashCollection::FindItem(const std::string& name) const
{
    const std::string wanted = lowerLatin1(name);
    // Only the one chain that the folded name hashes to is searched.
    for (THashCollectionItem* item = buckets_[static_cast<size_t>(bucketOf(wanted))]; item; item = item->next_) {
        if (item->lowerName_ == wanted)
            return item;
    }
    return nullptr;
}

int THashCollection::IndexOf(const std::string& name) const
{
    const THashCollectionItem* item = FindItem(name);
    return item ? item->index_ : -1;
}

TWaveCollectionItem::TWaveCollectionItem(TWaveCollection& collection) : THashCollectionItem(collection)
{
}

TWaveCollectionItem::~TWaveCollectionItem() = default;

TWaveCollection& TWaveCollectionItem::Collection() const
{
    return static_cast<TWaveCollection&>(THashCollectionItem::Collection());
}

TDirectSound* TWaveCollectionItem::device() const
{
    TDXSound* sound = Collection().DXSound();
    // Without a device this returns null, and that null is what GetBuffer passes on when it makes
    // a buffer.
    return sound ? sound->DSound() : nullptr;
}

TDirectSoundBuffer& TWaveCollectionItem::GetBuffer()
{
    // The main buffer is made on first use, on whatever device() gives at that moment.
    if (!buffer_)
        buffer_ = std::make_unique<TDirectSoundBuffer>(device());
    return *buffer_;
}

void TWaveCollectionItem::SetFrequency(int32_t value)
{
    frequency_ = value;
    // Before initialization the value is only stored; Restore applies it when it loads the wave.
    if (initialized_)
        GetBuffer().SetFrequency(value);
}

void TWaveCollectionItem::SetPan(int32_t value)
{
    pan_ = value;
    if (initialized_)
        GetBuffer().SetPan(value);
}

void TWaveCollectionItem::SetVolume(int32_t value)
{
    volume_ = value;
    if (initialized_)
        GetBuffer().SetVolume(value);
}

void TWaveCollectionItem::SetLooped(bool value)
{
    if (value == looped_)
        return;
    // A looped Play starts the main buffer looping, and a non-looped Play never touches the main
    // buffer. Without this stop, a loop would keep sounding after looping was switched off.
    Stop();
    looped_ = value;
}

void TWaveCollectionItem::SetMaxPlayingCount(int32_t value)
{
    // For example, -5 is stored as 0.
    const int32_t count = value < 0 ? 0 : value;
    if (count == maxPlayingCount_)
        return;
    maxPlayingCount_ = count;
    // Dropping the duplicates makes the new limit count from the next Play.
    if (initialized_)
        duplicates_.clear();
}

void TWaveCollectionItem::Initialize()
{
    // Finalize runs first, so any buffers made on an earlier device are dropped before the item is
    // marked initialized.
    Finalize();
    initialized_ = true;
}

void TWaveCollectionItem::Finalize()
{
    duplicates_.clear();
    buffer_.reset();
    initialized_ = false;
}

void TWaveCollectionItem::Restore()
{
    if (wave_.Size() == 0 || wave_.FormatSize() == 0)
        return;
    TDXSound* sound = Collection().DXSound();
    if (sound && sound->Initialized() && !initialized_)
        Initialize();
    // The count is raised before the buffers are remade. A Play that caused this restore through a
    // lost buffer compares it with its snapshot and sees the change.
    ++restores_;
    duplicates_.clear();
    TDirectSoundBuffer& buffer = GetBuffer();
    const TDirectSound* owner = buffer.DSound();
    buffer.LoadFromWave(wave_, DSBCaps::ControlAll | (owner ? owner->FocusFlags() : 0));
    buffer.SetFrequency(frequency_);
    buffer.SetPan(pan_);
    buffer.SetVolume(volume_);
}

std::shared_ptr<TDirectSoundBuffer> TWaveCollectionItem::pickDuplicate()
{
    // The list is in play order, so the oldest duplicate that has stopped sounding is taken first.
    for (const auto& duplicate : duplicates_) {
        if (!(duplicate->Status() & DSBStatus::Sounding))
            return duplicate;
    }
    // With a limit of 2 and both duplicates sounding, this branch is skipped, and the oldest
    // duplicate is cut off and reused below.
    if (maxPlayingCount_ == 0 || duplicates_.size() < static_cast<size_t>(maxPlayingCount_)) {
        TDirectSoundBuffer& main = GetBuffer();
        // When the main buffer holds no sound there is nothing to duplicate, and Play then does
        // nothing.
        if (!main.Made())
            return nullptr;
        auto duplicate = std::make_shared<TDirectSoundBuffer>(device());
        // A duplicate the platform refused is not kept: the list holds only
        // buffers that can play.
        if (duplicate->Duplicate(main))
            duplicates_.push_back(duplicate);
        return duplicate;
    }
    // Moving the reused buffer to the back keeps the list in the order the duplicates were
    // started.
    auto oldest = duplicates_.front();
    duplicates_.erase(duplicates_.begin());
    duplicates_.push_back(oldest);
    return oldest;
}

void TWaveCollectionItem::Play(bool wait)
{
    if (!initialized_)
        return;
    // A looped sound always uses the main buffer and never the duplicates.
    if (looped_) {
        TDirectSoundBuffer& buffer = GetBuffer();
        buffer.Stop();
        buffer.SetPosition(0);
        buffer.Play(true);
        return;
    }

    std::shared_ptr<TDirectSoundBuffer> chosen;
    for (int attempt = 0; attempt < 2; ++attempt) {
        // This snapshot lets each step tell whether a restore happened since the attempt began.
        const uint64_t restores = restores_;
        chosen = pickDuplicate();
        if (chosen && chosen->Made()) {
            // A lost buffer found on the way restores every buffer: the rest
            // is then done on the new ones instead.
            const std::function<void()> steps[] = {
                [&] { chosen->Stop(); },
                [&] { chosen->SetPosition(0); },
                [&] { chosen->SetFrequency(frequency_); },
                [&] { chosen->SetPan(pan_); },
                [&] { chosen->SetVolume(volume_); },
                [&] { chosen->Play(false); },
            };
            for (const auto& step : steps) {
                if (restores_ != restores)
                    break;
                step();
            }
        }
        // If the count did not change, the attempt is finished. If it did, the loop picks again
        // from the new buffers, and it does so at most once.
        if (restores_ == restores)
            break;
    }
    if (!chosen)
        return;
    // A duplicate that was picked but holds no platform buffer is reported as an error, not
    // skipped.
    if (!chosen->Made())
        throw EDirectSoundBufferError(formatMessage("%s not made", "IDirectSoundBuffer"));
    if (!wait)
        return;
    // Waiting polls every 10 ms. It also ends when the item is finalized or the buffer is no
    // longer made.
    while (initialized_ && chosen->Made() && (chosen->Status() & DSBStatus::Sounding))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

void TWaveCollectionItem::Stop()
{
    // Stop only touches a main buffer that already exists; it never creates one.
    if (buffer_ && buffer_->Made())
        buffer_->Stop();
    // A restore started by a lost buffer replaces the list meanwhile.
    const auto duplicates = duplicates_;
    for (const auto& duplicate : duplicates) {
        if (duplicate->Made())
            duplicate->Stop();
    }
}

TWaveCollectionItem& TWaveCollection::Add()
{
    return static_cast<TWaveCollectionItem&>(addItem());
}

TWaveCollectionItem& TWaveCollection::Items(int index)
{
    return static_cast<TWaveCollectionItem&>(Item(index));
}

const TWaveCollectionItem& TWaveCollection::Items(int index) const
{
    return static_cast<const TWaveCollectionItem&>(Item(index));
}

TWaveCollectionItem& TWaveCollection::Find(const std::string& name)
{
    THashCollectionItem* item = FindItem(name);
    if (!item)
        throw EWaveCollectionError(formatMessage("Wave '%s' not found", name));
    return static_cast<TWaveCollectionItem&>(*item);
}

const TWaveCollectionItem& TWaveCollection::Find(const std::string& name) const
{
    // The non-const Find only reads, so the const overload reuses it.
    return const_cast<TWaveCollection*>(this)->Find(name);
}

std::unique_ptr<THashCollectionItem> TWaveCollection::CreateItem()
{
    return std::unique_ptr<THashCollectionItem>(new TWaveCollectionItem(*this));
}

void TWaveCollection::InitializeLoaded()
{
    // Without an open device nothing is made, and the items stay as they are.
    if (!dxSound_ || !dxSound_->Initialized())
        return;
    for (int i = 0; i < Count(); ++i) {
        TWaveCollectionItem& item = Items(i);
        item.Initialize();
        item.Restore();
    }
}

TDXWaveList::~TDXWaveList()
{
    // Unregistering keeps the device from calling into a list that has been destroyed.
    if (dxSound_)
        dxSound_->UnRegisterNotifyEvent(this);
}

void TDXWaveList::detach()
{
    for (int i = 0; i < items_.Count(); ++i)
        items_.Items(i).Finalize();
    // After this, items make no buffers until an initialize event sets the device again.
    items_.dxSound_ = nullptr;
}

void TDXWaveList::SetDXSound(TDXSound* sound)
{
    if (sound == dxSound_)
        return;
    if (dxSound_) {
        // The list unregisters before it detaches, so no event from the old device arrives while
        // the items are being finalized.
        dxSound_->UnRegisterNotifyEvent(this);
        detach();
    }
    dxSound_ = sound;
    if (sound)
        sound->RegisterNotifyEvent(this,
                                   [this](TDXSound& sender, TDXSoundNotifyEvent event) { notified(sender, event); });
}

void TDXWaveList::notified(TDXSound& sender, TDXSoundNotifyEvent event)
{
    switch (event) {
    case dsntDestroying:
        // The device is going away, so both pointers are cleared and no unregister call is made on
        // it.
        dxSound_ = nullptr;
        items_.dxSound_ = nullptr;
        break;
    case dsntInitializing:
        break;
    case dsntInitialize:
        // The collection gets its device before the items initialize, so the buffers they make
        // later are made on it.
        items_.dxSound_ = &sender;
        for (int i = 0; i < items_.Count(); ++i)
            items_.Items(i).Initialize();
        break;
    case dsntFinalize:
        detach();
        break;
    case dsntRestore:
        for (int i = 0; i < items_.Count(); ++i)
            items_.Items(i).Restore();
        break;
    }
}

} // namespace dt
