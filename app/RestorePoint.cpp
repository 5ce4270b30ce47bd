#include "app/RestorePoint.h"

#include "common/Files.h"
#include "common/Forms.h"
#include "common/HandlerGuard.h"
#include "samples/ExtraSamples.h"
#include "samples/SlotBank.h"
#include "sequencer/Sequencer.h"

#include <QCoreApplication>

#include <cstdio>
#include <filesystem>

namespace dt {

RestorePoint::RestorePoint(Forms& forms, std::chrono::milliseconds delay, QObject* parent)
    : QObject(parent), forms_(forms)
{
    timer_.setSingleShot(true);
    timer_.setInterval(delay);
    connect(&timer_, &QTimer::timeout, this, &RestorePoint::flush);
    savePoint_ = captureWorkState(forms_);

    // Every change a person makes to the work passes through one of these
    // models; a change only starts the wait, the comparison comes later.
    if (TSequence* s = forms.Sequence) {
        for (ControlModel* model :
             std::initializer_list<ControlModel*>{&s->StringGrid1, &s->Edit2, &s->Loop, &s->SongList})
            connect(model, &ControlModel::changed, this, &RestorePoint::noteChange);
        connect(&s->Delay, &TBJKnob::repaintRequested, this, &RestorePoint::noteChange);
        // A save is noted once its handler has finished, with the play list
        // it may have added to.
        connect(s, &TSequence::workSaved, this, &RestorePoint::markSaved, Qt::QueuedConnection);
    }
    if (SlotBank* bank = forms.slotBank)
        connect(bank, &SlotBank::changed, this, &RestorePoint::noteChange);
    if (TSamples* samples = forms.Samples)
        for (auto& button : samples->SampleButtons)
            connect(&button, &ControlModel::changed, this, &RestorePoint::noteChange);
    // The event loop ends only after the main window has closed ("x", File >
    // Exit, the desktop's close) or after keep().
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &RestorePoint::endCleanly);
}

std::string RestorePoint::path() const
{
    const TSequence* s = forms_.Sequence;
    return s && !s->WorkingFolder.empty() ? joinPath(s->WorkingFolder, "temp/restore-point.txt") : std::string();
}

std::string RestorePoint::damagedPath() const
{
    const TSequence* s = forms_.Sequence;
    return s && !s->WorkingFolder.empty() ? joinPath(s->WorkingFolder, "temp/restore-point.damaged") : std::string();
}

void RestorePoint::noteChange()
{
    // What the windows do while they are taken down is no work.
    if (ended_)
        return;
    if (!timer_.isActive())
        timer_.start();
}

bool RestorePoint::takeBack()
{
    const std::string file = path();
    std::error_code error;
    if (file.empty() || !std::filesystem::is_regular_file(toFsPath(file), error))
        return false;
    WorkState state;
    try {
        state = fromLines(readLines(file));
    } catch (const std::exception& failure) {
        setAside(failure.what());
        return false;
    }
    // The file holds the work just taken back; putting it back is no change
    // of its own.  The save point stays the fresh start's: no save holds
    // that work.
    written_ = state;
    try {
        applyWorkState(forms_, state);
    } catch (...) {
        timer_.stop();
        throw;
    }
    timer_.stop();
    return true;
}

void RestorePoint::setAside(const std::string& reason)
{
    const std::string file = path();
    const std::string damaged = damagedPath();
    std::error_code error;
    std::filesystem::rename(toFsPath(file), toFsPath(damaged), error);
    std::string text = "The restore point " + file + " could not be read (" + reason + ")";
    if (error) {
        std::remove(toFsPath(file).c_str());
        text += " and was removed.";
    } else {
        text += "; it was set aside as " + damaged + ".";
    }
    forms_.dialogs->message(text);
}

void RestorePoint::write()
{
    timer_.stop();
    const std::string file = path();
    if (file.empty())
        return;
    WorkState now = captureWorkState(forms_);
    if (now == savePoint_) {
        if (written_)
            std::remove(toFsPath(file).c_str());
        written_.reset();
        return;
    }
    if (written_ && *written_ == now)
        return;
    writeLinesAtomic(file, toLines(now));
    written_ = std::move(now);
}

void RestorePoint::flush()
{
    guarded(*forms_.dialogs, [this] {
        try {
            write();
            failureShown_ = false;
        } catch (const std::exception& failure) {
            // Once is enough: the next write is tried all the same.
            if (failureShown_)
                return;
            failureShown_ = true;
            throw Exception(std::string("The restore point could not be written: ") + failure.what());
        }
    });
}

void RestorePoint::markSaved()
{
    savePoint_ = captureWorkState(forms_);
    flush();
}

void RestorePoint::keep()
{
    flush();
    kept_ = true;
    ended_ = true;
}

void RestorePoint::endCleanly()
{
    ended_ = true;
    timer_.stop();
    if (kept_)
        return;
    const std::string file = path();
    if (!file.empty())
        std::remove(toFsPath(file).c_str());
    written_.reset();
}

} // namespace dt
