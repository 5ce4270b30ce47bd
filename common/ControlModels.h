#pragma once

#include <QObject>

#include <functional>
#include <string>
#include <vector>

namespace dt {

// Small models of the controls a window holds.  A window's logic class owns
// them and changes them; its Qt view draws them and forwards clicks to the
// window's handlers.  Every change emits changed().

class ControlModel : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool visible() const { return visible_; }
    void setVisible(bool visible);
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    const std::string& hint() const { return hint_; }
    void setHint(const std::string& hint);

signals:
    void changed();

protected:
    template <typename T> void assign(T& field, const T& value)
    {
        if (field == value)
            return;
        field = value;
        emit changed();
    }

private:
    bool visible_ = true;
    bool enabled_ = true;
    std::string hint_;
};

// A window: caption, place, size and visibility.
class WindowModel : public ControlModel {
    Q_OBJECT
public:
    using ControlModel::ControlModel;

    const std::string& caption() const { return caption_; }
    void setCaption(const std::string& caption) { assign(caption_, caption); }
    int left() const { return left_; }
    int top() const { return top_; }
    void setPosition(int left, int top);
    int width() const { return width_; }
    int height() const { return height_; }
    void setSize(int width, int height);
    bool stayOnTop() const { return stayOnTop_; }
    void setStayOnTop(bool stayOnTop) { assign(stayOnTop_, stayOnTop); }

    // Asks the view to raise the window above its siblings.
    void bringToFront() { emit raiseRequested(); }
    void close() { setVisible(false); }

signals:
    void raiseRequested();

private:
    std::string caption_;
    int left_ = 0;
    int top_ = 0;
    int width_ = 0;
    int height_ = 0;
    bool stayOnTop_ = false;
};

// A button (push, picture or tool button), a label or a read-only box.
class ButtonModel : public ControlModel {
    Q_OBJECT
public:
    using ControlModel::ControlModel;

    const std::string& caption() const { return caption_; }
    void setCaption(const std::string& caption) { assign(caption_, caption); }
    // Which picture of the window's image list the button shows.
    int picture() const { return picture_; }
    void setPicture(int picture) { assign(picture_, picture); }
    bool checked() const { return checked_; }
    void setChecked(bool checked) { assign(checked_, checked); }
    // Background colour (blue * 65536 + green * 256 + red); -1 is the
    // colour of what the control stands on.
    int color() const { return color_; }
    void setColor(int color) { assign(color_, color); }

private:
    std::string caption_;
    int picture_ = -1;
    bool checked_ = false;
    int color_ = -1;
};
using LabelModel = ButtonModel;

// A one-line text box.
class EditModel : public ControlModel {
    Q_OBJECT
public:
    using ControlModel::ControlModel;

    const std::string& text() const { return text_; }
    // Changing the text runs the box's change handler, as typing does.
    void setText(const std::string& text);
    std::function<void()> onChange;

private:
    std::string text_;
};

// A spin box: an integer with optional bounds (min > max means unbounded).
class SpinModel : public ControlModel {
    Q_OBJECT
public:
    using ControlModel::ControlModel;

    int value() const { return value_; }
    void setValue(int value);
    void setRange(int minimum, int maximum);
    int minimum() const { return minimum_; }
    int maximum() const { return maximum_; }
    std::function<void()> onChange;

private:
    int value_ = 0;
    int minimum_ = 0;
    int maximum_ = -1;
};

// A track bar (slider).  Setting the position by program does not run the
// change handler; the view calls userMoved() for the person's moves.
class TrackBarModel : public ControlModel {
    Q_OBJECT
public:
    using ControlModel::ControlModel;

    int position() const { return position_; }
    void setPosition(int position);
    void setRange(int minimum, int maximum);
    int minimum() const { return minimum_; }
    int maximum() const { return maximum_; }
    void userMoved(int position);
    std::function<void()> onChange;

private:
    int position_ = 0;
    int minimum_ = 0;
    int maximum_ = 10;
};

// A progress bar: a position between 0 and a maximum.
class ProgressBarModel : public ControlModel {
    Q_OBJECT
public:
    using ControlModel::ControlModel;

    int position() const { return position_; }
    void setPosition(int position) { assign(position_, position); }
    int maximum() const { return maximum_; }
    void setMaximum(int maximum) { assign(maximum_, maximum); }

private:
    int position_ = 0;
    int maximum_ = 100;
};

// A list of texts: list box, check list box, combo box or a hidden list of
// lines.  itemIndex -1 means nothing selected.  A sorted list keeps its
// items in order and inserts new ones at their place.
class ListModel : public ControlModel {
    Q_OBJECT
public:
    using ControlModel::ControlModel;

    const std::vector<std::string>& items() const { return items_; }
    int count() const { return static_cast<int>(items_.size()); }
    const std::string& item(int index) const { return items_.at(static_cast<size_t>(index)); }
    void setItem(int index, const std::string& text);
    int add(const std::string& text);
    void insert(int index, const std::string& text);
    void remove(int index);
    void move(int from, int to);
    void clear();
    void assignItems(std::vector<std::string> items);
    // First index of an item equal to text (case-sensitive), -1 when absent.
    int indexOf(const std::string& text) const;

    bool checked(int index) const;
    void setChecked(int index, bool checked);

    int itemIndex() const { return itemIndex_; }
    void setItemIndex(int index);

    // The combo box's text (which need not be an item).
    const std::string& text() const { return text_; }
    void setText(const std::string& text) { assign(text_, text); }

    bool sorted() const { return sorted_; }
    void setSorted(bool sorted);

private:
    void sortItems();

    std::vector<std::string> items_;
    std::vector<bool> checked_;
    int itemIndex_ = -1;
    std::string text_;
    bool sorted_ = false;
};

// A list box that shows rows kept elsewhere (its model): the texts, their
// order and their check marks are read from the model and every change
// made through the box goes into it.  The selected row is the box's own.
class ListBoxModel : public ControlModel {
    Q_OBJECT
public:
    using ControlModel::ControlModel;

    virtual int count() const = 0;
    virtual const std::string& item(int index) const = 0;
    std::vector<std::string> items() const;
    // First index of an item equal to text (case-sensitive), -1 when absent.
    int indexOf(const std::string& text) const;
    virtual bool checked(int index) const;
    virtual void setChecked(int index, bool checked);

    // Adds a row where the model's order puts it; returns its index.
    int add(const std::string& text);
    void remove(int index);
    void move(int from, int to);
    void clear();
    void assignItems(std::vector<std::string> items);

    int itemIndex() const { return itemIndex_; }
    void setItemIndex(int index);

    // The model's rows were replaced as a whole: no row stays selected.
    void rowsReplaced();

protected:
    // Where a new row goes: the end, unless the model keeps an order.
    virtual int placeFor(const std::string& text) const;
    virtual void insertRow(int at, const std::string& text) = 0;
    virtual void eraseRow(int at) = 0;
    virtual void moveRow(int from, int to) = 0;
    virtual void replaceRows(std::vector<std::string> texts) = 0;
    // Texts ordered as the desktop's sorted list box orders them.
    static bool sortsBefore(const std::string& a, const std::string& b);

private:
    int itemIndex_ = -1;
};

} // namespace dt
