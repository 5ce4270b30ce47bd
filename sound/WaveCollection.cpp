#include "sound/WaveCollection.h"

#include "common/Errors.h"
#include "kits/KitFile.h"

namespace dt {

std::string lowerLatin1(std::string text)
{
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
    collection_->unlink(*this);
    name_ = name;
    lowerName_ = lowerLatin1(name);
    collection_->link(*this);
}

int THashCollection::bucketOf(const std::string& lowerName)
{
    const size_t length = lowerName.size();
    size_t hash = length * 16;
    if (length >= 2)
        hash += static_cast<unsigned char>(lowerName[0]) + static_cast<unsigned char>(lowerName[length - 2]);
    return static_cast<int>(hash % BucketCount);
}

void THashCollection::link(THashCollectionItem& item)
{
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
    buckets_.fill(nullptr);
}

void THashCollection::Delete(int index)
{
    checkIndex(index);
    unlink(*items_[static_cast<size_t>(index)]);
    items_.erase(items_.begin() + index);
    for (size_t i = static_cast<size_t>(index); i < items_.size(); ++i)
        --items_[i]->index_;
}

THashCollectionItem* THashCollection::FindItem(const std::string& name) const
{
    const std::string wanted = lowerLatin1(name);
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

TWaveCollection& TWaveCollectionItem::Collection() const
{
    return static_cast<TWaveCollection&>(THashCollectionItem::Collection());
}

void TWaveCollectionItem::SetFrequency(int32_t value)
{
    frequency_ = value;
}

void TWaveCollectionItem::SetPan(int32_t value)
{
    pan_ = value;
}

void TWaveCollectionItem::SetVolume(int32_t value)
{
    volume_ = value;
}

void TWaveCollectionItem::SetLooped(bool value)
{
    if (value == looped_)
        return;
    Stop();
    looped_ = value;
}

void TWaveCollectionItem::SetMaxPlayingCount(int32_t value)
{
    maxPlayingCount_ = value < 0 ? 0 : value;
}

// Sound buffers exist only while the item is initialized by an open
// device; until then there is nothing to start or stop.
void TWaveCollectionItem::Play(bool)
{
}

void TWaveCollectionItem::Stop()
{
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
    return const_cast<TWaveCollection*>(this)->Find(name);
}

std::unique_ptr<THashCollectionItem> TWaveCollection::CreateItem()
{
    return std::unique_ptr<THashCollectionItem>(new TWaveCollectionItem(*this));
}

void TWaveCollection::LoadFromFile(const std::string& path)
{
    loadKitFile(path, *this);
}

void TWaveCollection::SaveToFile(const std::string& path) const
{
    saveKitFile(path, *this);
}

void TWaveCollection::LoadFromStream(Stream& stream)
{
    Clear();
    readKitStream(stream, *this);
}

void TWaveCollection::SaveToStream(Stream& stream) const
{
    writeKitStream(stream, *this);
}

} // namespace dt
