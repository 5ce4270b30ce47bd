/*
 * Shows two lists of music data through ListBoxModel: PlayListBox over a play list's entries and
 * their ticks, and PatternLibraryBox over a pattern library's names. Each box holds a reference to
 * its data, so row reads and row edits act on that data directly. The pattern box can also keep
 * its names sorted by sortsBefore.
 */
#include "library/LibraryBoxes.h"

#include <algorithm>

namespace dt {

namespace {

size_t at(int index)
{
    return static_cast<size_t>(index);
}

template <typename T> void moveWithin(std::vector<T>& rows, int from, int to)
{
    // The row is erased and then reinserted, so `to` counts positions after the removal: A B C
    // with from 0 and to 2 gives B C A.
    T moved = std::move(rows[at(from)]);
    rows.erase(rows.begin() + from);
    rows.insert(rows.begin() + to, std::move(moved));
}

} // namespace

PlayListBox::PlayListBox(music::PlayList& playList, QObject* parent) : ListBoxModel(parent), playList_(playList)
{
}

int PlayListBox::count() const
{
    return static_cast<int>(playList_.entries.size());
}

const std::string& PlayListBox::item(int index) const
{
    return playList_.entries.at(at(index)).name;
}

bool PlayListBox::checked(int index) const
{
    // An index out of range reads as unticked instead of throwing.
    return index >= 0 && index < count() && playList_.entries[at(index)].ticked;
}

void PlayListBox::setChecked(int index, bool checked)
{
    // Nothing is emitted when the tick already has the wanted value.
    if (index < 0 || index >= count() || playList_.entries[at(index)].ticked == checked)
        return;
    playList_.entries[at(index)].ticked = checked;
    emit changed();
}

void PlayListBox::insertRow(int index, const std::string& text)
{
    playList_.entries.insert(playList_.entries.begin() + index, {text, false});
}

void PlayListBox::eraseRow(int index)
{
    playList_.entries.erase(playList_.entries.begin() + index);
}

void PlayListBox::moveRow(int from, int to)
{
    moveWithin(playList_.entries, from, to);
}

void PlayListBox::replaceRows(std::vector<std::string> texts)
{
    playList_ = music::PlayList::of(texts);
}

PatternLibraryBox::PatternLibraryBox(music::PatternLibrary& library, QObject* parent)
    : ListBoxModel(parent), library_(library)
{
}

int PatternLibraryBox::count() const
{
    return static_cast<int>(library_.names.size());
}

const std::string& PatternLibraryBox::item(int index) const
{
    return library_.names.at(at(index));
}

void PatternLibraryBox::setSorted(bool sorted)
{
    if (sorted == sorted_)
        return;
    sorted_ = sorted;
    // Turning sorting on reorders the names and reports every row as replaced; turning it off
    // keeps the order and only emits changed.
    if (sorted_) {
        sortNames();
        rowsReplaced();
        return;
    }
    emit changed();
}

int PatternLibraryBox::placeFor(const std::string& text) const
{
    if (!sorted_)
        return count();
    // upper_bound puts a new name after any names it equals, matching the stable sort's order.
    return static_cast<int>(std::upper_bound(library_.names.begin(), library_.names.end(), text, sortsBefore)
                            - library_.names.begin());
}

void PatternLibraryBox::insertRow(int index, const std::string& text)
{
    library_.names.insert(library_.names.begin() + index, text);
}

void PatternLibraryBox::eraseRow(int index)
{
    library_.names.erase(library_.names.begin() + index);
}

void PatternLibraryBox::moveRow(int from, int to)
{
    moveWithin(library_.names, from, to);
}

void PatternLibraryBox::replaceRows(std::vector<std::string> texts)
{
    library_.names = std::move(texts);
    if (sorted_)
        sortNames();
}

void PatternLibraryBox::sortNames()
{
    // stable_sort keeps names that sortsBefore finds equal in their present order.
    std::stable_sort(library_.names.begin(), library_.names.end(), sortsBefore);
}

} // namespace dt
