#pragma once

#include "sound/DXSound.h"
#include "sound/Wave.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace dt {

class Stream;
class THashCollection;
class TWaveCollection;
class TDXWaveList;

// Names are compared without regard to letter case, Latin-1 letters
// included.
std::string lowerLatin1(std::string text);

// A collection item whose name its collection keeps in a hash, so lookups
// by name do not scan the list.
class THashCollectionItem {
public:
    virtual ~THashCollectionItem() = default;
    THashCollectionItem(const THashCollectionItem&) = delete;
    THashCollectionItem& operator=(const THashCollectionItem&) = delete;

    const std::string& Name() const { return name_; }
    // Re-hashes the item; of two items with equal names, lookups find the
    // one named last.
    void SetName(const std::string& name);
    int Index() const { return index_; }
    THashCollection& Collection() const { return *collection_; }

protected:
    explicit THashCollectionItem(THashCollection& collection) : collection_(&collection) { }

private:
    friend class THashCollection;

    THashCollection* collection_;
    int bucket_ = -1;
    int index_ = -1;
    std::string name_;
    std::string lowerName_;
    THashCollectionItem* previous_ = nullptr;
    THashCollectionItem* next_ = nullptr;
};

// An ordered, owning list of named items with a 256-bucket name hash.
class THashCollection {
public:
    static constexpr int BucketCount = 256;

    THashCollection() = default;
    virtual ~THashCollection() = default;
    THashCollection(const THashCollection&) = delete;
    THashCollection& operator=(const THashCollection&) = delete;

    int Count() const { return static_cast<int>(items_.size()); }
    // A new item with an empty name at the end.
    THashCollectionItem& Add() { return addItem(); }
    // "List index out of bounds (%d)" (dt::Exception) outside 0 .. Count - 1.
    THashCollectionItem& Item(int index);
    const THashCollectionItem& Item(int index) const;
    void Clear();
    // Later items move down by one.
    void Delete(int index);

    // Case-insensitive; -1 / nullptr when no item has the name.
    int IndexOf(const std::string& name) const;
    THashCollectionItem* FindItem(const std::string& name) const;

protected:
    virtual std::unique_ptr<THashCollectionItem> CreateItem();
    THashCollectionItem& addItem();

private:
    friend class THashCollectionItem;

    static int bucketOf(const std::string& lowerName);
    void link(THashCollectionItem& item);
    void unlink(THashCollectionItem& item);
    void checkIndex(int index) const;

    std::vector<std::unique_ptr<THashCollectionItem>> items_;
    std::array<THashCollectionItem*, BucketCount> buckets_{};
};

// One named sound: its WAV image and how it is played.  While its list's
// device is open the item is initialized: it has a main buffer holding the
// sound (made on demand) and duplicates of it that share the bytes, one per
// overlapping hit.
class TWaveCollectionItem : public THashCollectionItem {
public:
    ~TWaveCollectionItem() override;

    TWaveCollection& Collection() const;

    // The setters store the value and, while the item is initialized, apply
    // it to the main buffer; duplicates take the values at their next Play,
    // so a hit already sounding keeps its own.  Values are passed on
    // unclamped: one the platform refuses is kept in the buffer's DXResult
    // and changes nothing there.  With an empty wave there is no platform
    // buffer: EDirectSoundBufferError "IDirectSoundBuffer not made".
    int32_t Frequency() const { return frequency_; }
    void SetFrequency(int32_t value);
    int32_t Pan() const { return pan_; }
    void SetPan(int32_t value);
    int32_t Volume() const { return volume_; }
    void SetVolume(int32_t value);
    bool Looped() const { return looped_; }
    // A change stops every buffer of the item first.
    void SetLooped(bool value);
    int32_t MaxPlayingCount() const { return maxPlayingCount_; }
    // Negative values are stored as 0 (no limit).  A change frees the
    // duplicates.
    void SetMaxPlayingCount(int32_t value);

    // True while the owning list's sound device is open.
    bool Initialized() const { return initialized_; }

    TWave& Wave() { return wave_; }
    const TWave& Wave() const { return wave_; }
    // Copies the image into the item's own.
    void SetWave(const TWave& wave) { wave_.Assign(wave); }

    // Nothing while the item is not initialized.  A looped item restarts its
    // main buffer, looping.  Otherwise the first duplicate that is not
    // sounding plays the sound once; when all are sounding a new one is made
    // (up to MaxPlayingCount, 0 = no limit), or else the one started longest
    // ago is cut off, restarted and moved to the end of the list.  An empty
    // wave makes no sound.  With wait, returns when the hit has ended.
    void Play(bool wait);
    // Stops the main buffer and every duplicate.
    void Stop();

    // Drops all buffers and marks the item initialized.
    void Initialize();
    // Drops all buffers and marks the item not initialized.
    void Finalize();
    // Unless the wave is empty: (initializing the item when its device is
    // open) loads the wave into the main buffer, then applies Frequency, Pan
    // and Volume.  The duplicates, made from the sound before, are freed.
    void Restore();

    // The main buffer, made on demand on the list's device.
    TDirectSoundBuffer& GetBuffer();
    TDirectSoundBuffer* MainBuffer() const { return buffer_.get(); }
    // In play order: the one started longest ago first.
    const std::vector<std::shared_ptr<TDirectSoundBuffer>>& Duplicates() const { return duplicates_; }

private:
    friend class TWaveCollection;
    explicit TWaveCollectionItem(TWaveCollection& collection);

    TDirectSound* device() const;
    std::shared_ptr<TDirectSoundBuffer> pickDuplicate();

    std::unique_ptr<TDirectSoundBuffer> buffer_;
    std::vector<std::shared_ptr<TDirectSoundBuffer>> duplicates_;
    // Counts restores, so that a Play that ran into a lost buffer knows its
    // buffers were remade under it.
    uint64_t restores_ = 0;
    int32_t frequency_ = 0;
    bool initialized_ = false;
    bool looped_ = false;
    int32_t maxPlayingCount_ = 0;
    int32_t pan_ = 0;
    int32_t volume_ = 0;
    TWave wave_;
};

// The named sounds of a sound list: a kit.
class TWaveCollection : public THashCollection {
public:
    explicit TWaveCollection(TDXWaveList* owner = nullptr) : owner_(owner) { }

    TWaveCollectionItem& Add();
    TWaveCollectionItem& Items(int index);
    const TWaveCollectionItem& Items(int index) const;
    // Case-insensitive; a miss throws EWaveCollectionError "Wave '%s' not found".
    TWaveCollectionItem& Find(const std::string& name);
    const TWaveCollectionItem& Find(const std::string& name) const;

    // When the list's device is open, initializes every item and makes and
    // fills its main buffer; a kit reader calls it once the items are read.
    void InitializeLoaded();

    TDXWaveList* Owner() const { return owner_; }
    // The device the items make their buffers on: the list's device while
    // it is open, otherwise none.
    TDXSound* DXSound() const { return dxSound_; }

protected:
    std::unique_ptr<THashCollectionItem> CreateItem() override;

private:
    friend class TDXWaveList;

    TDXWaveList* owner_;
    TDXSound* dxSound_ = nullptr;
};

// A sound list: owns its collection of named sounds and follows a sound
// device, whose opening initializes the items and whose closing drops their
// buffers.
class TDXWaveList {
public:
    TDXWaveList() : items_(this) { }
    ~TDXWaveList();
    TDXWaveList(const TDXWaveList&) = delete;
    TDXWaveList& operator=(const TDXWaveList&) = delete;

    TWaveCollection& Items() { return items_; }
    const TWaveCollection& Items() const { return items_; }

    TDXSound* DXSound() const { return dxSound_; }
    // Leaves the previous device (the items drop its buffers) and follows
    // the new one; when that is open the items are initialized and filled
    // at once.
    void SetDXSound(TDXSound* sound);

private:
    void notified(TDXSound& sender, TDXSoundNotifyEvent event);
    void detach();

    TWaveCollection items_;
    TDXSound* dxSound_ = nullptr;
};

} // namespace dt
