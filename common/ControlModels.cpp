/*
 * Models for user-interface controls: each keeps a control's value in plain fields and emits
 * changed() when it is modified. The text, spin and track bar models also call onChange after
 * user-facing edits. ListModel keeps item texts and check marks in two parallel vectors that every
 * edit changes together. It also keeps the selected index on the same item through inserts and
 * removals, and in sorted mode places items by case-insensitive-first order. ListBoxModel keeps
 * only the selection and delegates row storage to insertRow, eraseRow, moveRow, replaceRows and
 * placeFor, whose code is not in this file.
 */
#include "common/ControlModels.h"

#include <algorithm>
#include <cctype>

namespace dt {

namespace {

// Sorted lists order their texts as the desktop list box does: letter case
// is ignored first ("a" before "B"), then decides ties.
bool sortsBefore(const std::string& a, const std::string& b)
{
    // Compares case-folded characters up to the shorter length, so "apple" sorts before "Banana".
    // If one text is a prefix of the other ignoring case, the shorter comes first, as "ab" before
    // "ABC". Texts equal ignoring case fall back to byte order, so "Ab" sorts before "ab".
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const int ca = std::tolower(static_cast<unsigned char>(a[i]));
        const int cb = std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca < cb;
    }
    if (a.size() != b.size())
        return a.size() < b.size();
    return a < b;
}

// A list's selected row once row `removed` is gone: none when it was that
// row, one up when it stood below it.
int selectionAfterRemoval(int selected, int removed)
{
    // For example, selected 3 with row 1 removed gives 2, selected 0 stays 0, and -1 stays -1.
    if (selected == removed)
        return -1;
    return selected > removed ? selected - 1 : selected;
}

} // namespace

void ControlModel::setVisible(bool visible)
{
    assign(visible_, visible);
}
void ControlModel::setEnabled(bool enabled)
{
    assign(enabled_, enabled);
}
void ControlModel::setHint(const std::string& hint)
{
    assign(hint_, hint);
}

void WindowModel::setPosition(int left, int top)
{
    // Nothing is emitted when the position is unchanged.
    if (left == left_ && top == top_)
        return;
    left_ = left;
    top_ = top;
    emit changed();
}

void WindowModel::setSize(int width, int height)
{
    if (width == width_ && height == height_)
        return;
    width_ = width;
    height_ = height;
    emit changed();
}

void EditModel::setText(const std::string& text)
{
    // Unchanged text fires neither the signal nor onChange. Otherwise changed() is emitted before
    // onChange runs.
    if (text == text_)
        return;
    text_ = text;
    emit changed();
    if (onChange)
        onChange();
}

void SpinModel::setValue(int value)
{
    // The clamp runs only when the range is ordered, since std::clamp requires lo <= hi. With an
    // inverted range the value is taken as given.
    if (minimum_ <= maximum_)
        value = std::clamp(value, minimum_, maximum_);
    if (value == value_)
        return;
    value_ = value;
    emit changed();
    if (onChange)
        onChange();
}

void SpinModel::setRange(int minimum, int maximum)
{
    // The stored value is not re-clamped here; the next setValue clamps it into the new range.
    // changed() is emitted even when the range is the same.
    minimum_ = minimum;
    maximum_ = maximum;
    emit changed();
}

void TrackBarModel::setPosition(int position)
{
    // Using max(minimum, maximum) as the upper bound keeps clamp's precondition. An inverted range
    // collapses to the minimum: with range 10..5, position 7 becomes 10.
    assign(position_, std::clamp(position, minimum_, std::max(minimum_, maximum_)));
}

void TrackBarModel::setRange(int minimum, int maximum)
{
    minimum_ = minimum;
    maximum_ = maximum;
    // The current position is pulled into the new range.
    position_ = std::clamp(position_, minimum_, std::max(minimum_, maximum_));
    emit changed();
}

void TrackBarModel::userMoved(int position)
{
    // onChange fires only when the clamped position really moved. Dragging past the maximum while
    // already there does nothing.
    const int before = position_;
    setPosition(position);
    if (position_ != before && onChange)
        onChange();
}

void ListModel::setItem(int index, const std::string& text)
{
    // at() throws std::out_of_range for a bad index. In a sorted list the edited item may move,
    // and sortItems clears the selection.
    items_.at(static_cast<size_t>(index)) = text;
    if (sorted_)
        sortItems();
    emit changed();
}

int ListModel::add(const std::string& text)
{
    int at = count();
    if (sorted_)
        at = static_cast<int>(std::upper_bound(items_.begin(), items_.end(), text, sortsBefore) - items_.begin());
    items_.insert(items_.begin() + at, text);
    checked_.insert(checked_.begin() + at, false);
    // A selection at or after the insertion point moves down one, so the same item stays selected.
    if (itemIndex_ >= at)
        ++itemIndex_;
    emit changed();
    return at;
}

void ListModel::insert(int index, const std::string& text)
{
    // A sorted list ignores the requested index and places the text by order.
    if (sorted_) {
        add(text);
        return;
    }
    // An out-of-range index is clamped: -5 inserts at the front, and anything past count appends.
    index = std::clamp(index, 0, count());
    items_.insert(items_.begin() + index, text);
    checked_.insert(checked_.begin() + index, false);
    if (itemIndex_ >= index)
        ++itemIndex_;
    emit changed();
}

void ListModel::remove(int index)
{
    if (index < 0 || index >= count())
        return;
    items_.erase(items_.begin() + index);
    checked_.erase(checked_.begin() + index);
    itemIndex_ = selectionAfterRemoval(itemIndex_, index);
    emit changed();
}

void ListModel::move(int from, int to)
{
    if (from < 0 || from >= count() || to < 0 || to >= count() || from == to)
        return;
    const std::string text = items_[static_cast<size_t>(from)];
    const bool mark = checked_[static_cast<size_t>(from)];
    // After the erase, inserting at `to` in the shorter vector leaves the item at index `to`: [A,
    // B, C] moving 0 to 2 gives [B, C, A]. itemIndex_ keeps its row number and does not follow the
    // item.
    items_.erase(items_.begin() + from);
    checked_.erase(checked_.begin() + from);
    items_.insert(items_.begin() + to, text);
    checked_.insert(checked_.begin() + to, mark);
    emit changed();
}

void ListModel::clear()
{
    // No signal when the list is already empty and unselected.
    if (items_.empty() && itemIndex_ == -1)
        return;
    items_.clear();
    checked_.clear();
    itemIndex_ = -1;
    emit changed();
}

void ListModel::assignItems(std::vector<std::string> items)
{
    items_ = std::move(items);
    // New items start unchecked and unselected.
    checked_.assign(items_.size(), false);
    itemIndex_ = -1;
    if (sorted_)
        sortItems();
    emit changed();
}

int ListModel::indexOf(const std::string& text) const
{
    const auto it = std::find(items_.begin(), items_.end(), text);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

bool ListModel::checked(int index) const
{
    // Out-of-range indexes read as unchecked.
    return index >= 0 && index < count() && checked_[static_cast<size_t>(index)];
}

void ListModel::setChecked(int index, bool checked)
{
    if (index < 0 || index >= count() || checked_[static_cast<size_t>(index)] == checked)
        return;
    checked_[static_cast<size_t>(index)] = checked;
    emit changed();
}

void ListModel::setItemIndex(int index)
{
    // Any index outside -1..count-1 means no selection: with 3 items, 5 becomes -1.
    if (index < -1 || index >= count())
        index = -1;
    assign(itemIndex_, index);
}

void ListModel::setSorted(bool sorted)
{
    if (sorted == sorted_)
        return;
    sorted_ = sorted;
    // Turning sorting off keeps the current order.
    if (sorted_)
        sortItems();
    emit changed();
}

void ListModel::sortItems()
{
    // Check marks travel with their items.
    std::vector<size_t> order(items_.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [this](size_t a, size_t b) { return sortsBefore(items_[a], items_[b]); });
    std::vector<std::string> items;
    std::vector<bool> checked;
    for (const size_t i : order) {
        items.push_back(items_[i]);
        checked.push_back(checked_[i]);
    }
    items_ = std::move(items);
    checked_ = std::move(checked);
    // The selection is cleared because row numbers no longer name the same items.
    itemIndex_ = -1;
}

std::vector<std::string> ListBoxModel::items() const
{
    // Rows are read through count() and item(), which this model delegates.
    std::vector<std::string> texts;
    texts.reserve(static_cast<size_t>(count()));
    for (int i = 0; i < count(); ++i)
        texts.push_back(item(i));
    return texts;
}

int ListBoxModel::indexOf(const std::string& text) const
{
    for (int i = 0; i < count(); ++i)
        if (item(i) == text)
            return i;
    return -1;
}

// This model has no check marks: every row reads as unchecked and setChecked does nothing.
bool ListBoxModel::checked(int /*index*/) const
{
    return false;
}

void ListBoxModel::setChecked(int /*index*/, bool /*checked*/)
{
}

int ListBoxModel::placeFor(const std::string& /*text*/) const
{
    // The default place for a new row is the end.
    return count();
}

bool ListBoxModel::sortsBefore(const std::string& a, const std::string& b)
{
    return dt::sortsBefore(a, b);
}

int ListBoxModel::add(const std::string& text)
{
    // The selection is shifted the same way as in ListModel::add.
    const int at = placeFor(text);
    insertRow(at, text);
    if (itemIndex_ >= at)
        ++itemIndex_;
    emit changed();
    return at;
}

void ListBoxModel::remove(int index)
{
    if (index < 0 || index >= count())
        return;
    eraseRow(index);
    itemIndex_ = selectionAfterRemoval(itemIndex_, index);
    emit changed();
}

void ListBoxModel::move(int from, int to)
{
    if (from < 0 || from >= count() || to < 0 || to >= count() || from == to)
        return;
    moveRow(from, to);
    emit changed();
}

void ListBoxModel::clear()
{
    if (count() == 0 && itemIndex_ == -1)
        return;
    // Clearing goes through replaceRows with an empty list.
    replaceRows({});
    itemIndex_ = -1;
    emit changed();
}

void ListBoxModel::assignItems(std::vector<std::string> items)
{
    replaceRows(std::move(items));
    rowsReplaced();
}

void ListBoxModel::rowsReplaced()
{
    // Resets the selection and signals; assignItems ends with this step.
    itemIndex_ = -1;
    emit changed();
}

void ListBoxModel::setItemIndex(int index)
{
    if (index < -1 || index >= count())
        index = -1;
    assign(itemIndex_, index);
}

} // namespace dt
