#include "samples/SampleEditor.h"

#include "sequencer/Sequencer.h"
#include "sound/AudioStream.h"
#include "sound/DXSound.h"

namespace dt {

TMainForm::TMainForm(Forms& forms_, QObject* parent)
    : TForm(forms_, "Sample1", 233, 122, false, parent)
{
    window.setStayOnTop(true);
    PlayButton.setHint("Play sound");
    VolumeTrackBar.MinValue = -40;
    VolumeTrackBar.MaxValue = 100;
    VolumeTrackBar.SetKnobColor(0x0000FF);
    VolumeTrackBar.SetIndicatorColor(0x800080);
    VolumeTrackBar.SetTransparent(true);
    PanTrackBar.MinValue = -40;
    PanTrackBar.MaxValue = 40;
    PanTrackBar.SetKnobColor(0x00FFFF);
    PanTrackBar.SetIndicatorColor(0xFF0000);
    PanTrackBar.SetTransparent(true);
    FrequencyTrackBar.setRange(4410, 44100);
    FrequencyTrackBar.setPosition(4410);
    FrequencyTrackBar.setEnabled(false);
}

void TMainForm::EnableSlotControls()
{
    PlayButton.setEnabled(true);
    PanTrackBar.SetEnabled(true);
    VolumeTrackBar.SetEnabled(true);
    FrequencyTrackBar.setEnabled(true);
}

void TMainForm::ShowFrequency(int frequency)
{
    FrequencyTrackBar.setPosition(frequency);
}

TMainForm::~TMainForm() = default;

void TMainForm::FormCreate()
{
    CreateSlotStreams();
    FormShow();
}

void TMainForm::FormShow()
{
    const auto& main = forms.Sequence->window;
    window.setPosition(main.left(), main.top());
}

} // namespace dt
