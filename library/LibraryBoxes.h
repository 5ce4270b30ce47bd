#pragma once

#include "common/ControlModels.h"
#include "music/Song.h"

#include <string>
#include <vector>

namespace dt {

// The play list box SongList as a view of the play list: a row for each
// entry, its check mark the entry's tick.
class PlayListBox : public ListBoxModel {
    Q_OBJECT
public:
    explicit PlayListBox(music::PlayList& playList, QObject* parent = nullptr);

    int count() const override;
    const std::string& item(int index) const override;
    bool checked(int index) const override;
    void setChecked(int index, bool checked) override;

protected:
    void insertRow(int at, const std::string& text) override;
    void eraseRow(int at) override;
    void moveRow(int from, int to) override;
    void replaceRows(std::vector<std::string> texts) override;

private:
    music::PlayList& playList_;
};

// The pattern library box MusicLib as a view of the library's names.  Once
// sorted (as start-up leaves it), the names stand in the desktop list box's
// order and a name added goes to its place in it.
class PatternLibraryBox : public ListBoxModel {
    Q_OBJECT
public:
    explicit PatternLibraryBox(music::PatternLibrary& library, QObject* parent = nullptr);

    int count() const override;
    const std::string& item(int index) const override;

    bool sorted() const { return sorted_; }
    void setSorted(bool sorted);

protected:
    int placeFor(const std::string& text) const override;
    void insertRow(int at, const std::string& text) override;
    void eraseRow(int at) override;
    void moveRow(int from, int to) override;
    void replaceRows(std::vector<std::string> texts) override;

private:
    void sortNames();

    music::PatternLibrary& library_;
    bool sorted_ = false;
};

} // namespace dt
