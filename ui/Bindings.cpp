/*
 * Keeps Qt widgets in step with the core's control models in both directions, and converts between
 * the program's 8-bit Latin-1 strings and QString. Each bind function builds an apply lambda that
 * copies the model into the widget. It runs apply once (queued, for windows) and again on every
 * changed signal, then connects the widget's own signals back to the model. Each connection has
 * the widget as its context, so it ends with the widget. Actions by the person that run program
 * code go through guarded, so a failure becomes a message.
 */
#include "ui/Bindings.h"

#include "common/ControlModels.h"
#include "common/Files.h"
#include "common/HandlerGuard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QSignalBlocker>
#include <QSpinBox>

#include <algorithm>

namespace dt {

QString latin1(const std::string& text)
{
    // Each byte becomes the character with the same code, so bytes 128 to 255 map to U+0080 to
    // U+00FF and no input fails.
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

std::string toLatin1OrEmpty(const QString& text, bool* ok)
{
    // The check comes before toLatin1, which would substitute such characters; e.g. "Kick€" gives
    // an empty string with *ok false, while "été" gives the bytes E9 74 E9.
    for (const QChar c : text) {
        if (c.unicode() > 255) {
            if (ok)
                *ok = false;
            return {};
        }
    }
    if (ok)
        *ok = true;
    const QByteArray bytes = text.toLatin1();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

namespace {

// The place nearest to `at` where a window of `size` (its frame included)
// lies inside the available area of the screen it would be on.
QPoint insideScreen(const QWidget* widget, QPoint at, QSize size)
{
    // The screen is chosen by the rectangle's centre. A centre that is off every screen falls back
    // to the widget's own screen, then to the primary one; with no screen at all, the place is
    // kept.
    QScreen* screen = QGuiApplication::screenAt(QRect(at, size).center());
    if (!screen)
        screen = widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return at;
    const QRect area = screen->availableGeometry();
    // The frame's extra size is added, so a 400x300 client in a frame 8 wider and 30 taller must
    // fit as 408x330.
    size += widget->frameGeometry().size() - widget->size();
    // The upper bound never drops below the lower, so a window larger than the area keeps its left
    // or top edge on the area's edge; e.g. an area 0..1919 wide, a width of 408 and x = 1800 give
    // 1512.
    return {std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - size.width())),
            std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() + 1 - size.height()))};
}

char32_t firstBeyondLatin1(const QString& text)
{
    // toUcs4 joins surrogate pairs, so the whole character is returned; the result is 0 when every
    // character fits in Latin-1.
    for (const char32_t c : text.toUcs4())
        if (c > 255)
            return c;
    return 0;
}

} // namespace

void bindWindow(QWidget* widget, WindowModel& model)
{
    auto apply = [widget, &model] {
        widget->setWindowTitle(latin1(model.caption()));
        // A window the program places before showing it lies inside the
        // screen's available area: its places assume a screen that a
        // scaled-up desktop may not have, and a window partly off the
        // screen cannot be reached.  A window on show moves where the
        // person drags it.
        QPoint at(model.left(), model.top());
        if (!widget->isVisible())
            at = insideScreen(widget, at, model.width() > 0 ? QSize(model.width(), model.height()) : widget->size());
        // Comparing first means a model change of another kind neither moves nor resizes the
        // window, so moveEvent is not fired to write the place back.
        if (widget->pos() != at)
            widget->move(at);
        // A width of 0 or less leaves the size to the widget; any other size is fixed, so the
        // person cannot resize the window.
        if (model.width() > 0 && widget->size() != QSize(model.width(), model.height()))
            widget->setFixedSize(model.width(), model.height());
        if (widget->isVisible() != model.visible())
            widget->setVisible(model.visible());
    };
    // The first showing waits until the view has built its children.
    QMetaObject::invokeMethod(widget, apply, Qt::QueuedConnection);
    QObject::connect(&model, &ControlModel::changed, widget, apply);
    QObject::connect(&model, &WindowModel::raiseRequested, widget, [widget] {
        widget->raise();
        widget->activateWindow();
        // A question that is open stays above the window it is about.
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != widget)
            modal->raise();
    });
}

void bindButton(QAbstractButton* button, ButtonModel& model, UserDialogs& dialogs, const Handler& onClick)
{
    auto apply = [button, &model] {
        button->setToolTip(latin1(model.hint()));
        button->setEnabled(model.enabled());
        button->setVisible(model.visible());
        // An empty caption leaves whatever text the view gave the button.
        if (!model.caption().empty())
            button->setText(latin1(model.caption()));
    };
    apply();
    QObject::connect(&model, &ControlModel::changed, button, apply);
    if (onClick)
        QObject::connect(button, &QAbstractButton::clicked, button, [&dialogs, onClick] { guarded(dialogs, onClick); });
}

void bindLabel(QLabel* label, ButtonModel& model)
{
    auto apply = [label, &model] {
        label->setText(latin1(model.caption()));
        label->setToolTip(latin1(model.hint()));
        label->setVisible(model.visible());
        label->adjustSize();
    };
    apply();
    QObject::connect(&model, &ControlModel::changed, label, apply);
}

void bindList(QListWidget* list, ListBoxModel& model, bool checkable)
{
    auto apply = [list, &model, checkable] {
        // Blocked so that rebuilding items or setting the row does not echo back into setItemIndex
        // or setChecked.
        const QSignalBlocker blocker(list);
        // The items are made anew only when the texts changed: a change of
        // the selected row alone (which the person's own press causes) must
        // not pull the item from under the mouse.
        bool same = list->count() == model.count();
        for (int i = 0; same && i < model.count(); ++i)
            same = list->item(i)->text() == latin1(model.item(i));
        if (!same) {
            list->clear();
            for (int i = 0; i < model.count(); ++i)
                new QListWidgetItem(latin1(model.item(i)), list);
        }
        // Check states are reapplied on every change, even when the items were kept, so the
        // model's state always wins.
        for (int i = 0; checkable && i < model.count(); ++i) {
            QListWidgetItem* item = list->item(i);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(model.checked(i) ? Qt::Checked : Qt::Unchecked);
        }
        // A model index of -1 clears the current row.
        if (list->currentRow() != model.itemIndex())
            list->setCurrentRow(model.itemIndex());
        list->setToolTip(latin1(model.hint()));
    };
    apply();
    QObject::connect(&model, &ControlModel::changed, list, apply);
    // Only the person's row changes reach the model, because apply blocks the list's signals.
    QObject::connect(list, &QListWidget::currentRowChanged, list, [&model](int row) { model.setItemIndex(row); });
    if (checkable)
        QObject::connect(list, &QListWidget::itemChanged, list, [list, &model](QListWidgetItem* item) {
            // Items are built in model order, so an item's row is its index in the model.
            model.setChecked(list->row(item), item->checkState() == Qt::Checked);
        });
}

void bindCombo(QComboBox* combo, ListModel& model, UserDialogs& dialogs, const Handler& onChange)
{
    auto apply = [combo, &model] {
        const QSignalBlocker blocker(combo);
        combo->clear();
        for (int i = 0; i < model.count(); ++i)
            combo->addItem(latin1(model.item(i)));
        combo->setCurrentIndex(model.itemIndex());
        combo->setToolTip(latin1(model.hint()));
    };
    apply();
    QObject::connect(&model, &ControlModel::changed, combo, apply);
    // activated fires only for the person's choice, not for setCurrentIndex in apply. The index
    // and the text are both written before the handler runs.
    QObject::connect(combo, &QComboBox::activated, combo, [combo, &model, &dialogs, onChange](int index) {
        model.setItemIndex(index);
        // A text that Latin-1 cannot hold is written as empty.
        model.setText(toLatin1OrEmpty(combo->itemText(index)));
        if (onChange)
            guarded(dialogs, onChange);
    });
}

void bindEdit(QLineEdit* edit, EditModel& model, UserDialogs& dialogs)
{
    auto apply = [edit, &model] {
        // Rewriting only on a difference keeps the cursor where the person is typing. The second
        // test separates an empty edit from one whose text converts to empty because it holds a
        // character beyond Latin-1.
        if (toLatin1OrEmpty(edit->text()) != model.text() || edit->text().isEmpty() != model.text().empty()) {
            const QSignalBlocker blocker(edit);
            edit->setText(latin1(model.text()));
        }
        edit->setToolTip(latin1(model.hint()));
        edit->setEnabled(model.enabled());
    };
    apply();
    QObject::connect(&model, &ControlModel::changed, edit, apply);
    // textEdited fires only for typing, not for setText, so apply's own writes never come back
    // here.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, &model, &dialogs](const QString& text) {
        bool ok = true;
        const std::string bytes = toLatin1OrEmpty(text, &ok);
        if (!ok) {
            // The program's files hold 8-bit text; say so rather than lose letters.
            const QSignalBlocker blocker(edit);
            // Restoring the model's text undoes the whole keystroke that brought in the character.
            edit->setText(latin1(model.text()));
            dialogs.message("This text has the character \"" + characterCode(firstBeyondLatin1(text))
                            + "\", which cannot be stored; please use Latin letters.");
            return;
        }
        // If setText emits changed, apply finds the edit already matching bytes and leaves it
        // alone.
        guarded(dialogs, [&] { model.setText(bytes); });
    });
}

void bindSpin(QSpinBox* spin, SpinModel& model)
{
    auto apply = [spin, &model] {
        const QSignalBlocker blocker(spin);
        // A model range with minimum above maximum lifts every limit, so the value is shown as it
        // is rather than clamped.
        if (model.minimum() <= model.maximum())
            spin->setRange(model.minimum(), model.maximum());
        else
            spin->setRange(INT32_MIN, INT32_MAX);
        // The value is set after the range, so it is clamped to it; the blocker keeps that clamp
        // from being written to the model.
        spin->setValue(model.value());
        spin->setToolTip(latin1(model.hint()));
    };
    apply();
    QObject::connect(&model, &ControlModel::changed, spin, apply);
    // valueChanged fires for each step and for each typed value, so the model follows every one.
    QObject::connect(spin, &QSpinBox::valueChanged, spin, [&model](int value) { model.setValue(value); });
}

} // namespace dt
