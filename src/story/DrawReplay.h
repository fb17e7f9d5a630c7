#pragma once

#include "platform/Button.h"
#include "platform/Form.h"
#include "platform/Image.h"
#include "platform/SpinEdit.h"
#include "platform/StaticText.h"
#include "platform/Timer.h"
#include "platform/TrackBar.h"

// The replay of the last Draw: its picture at any of its moments (the
// lettering done, each row of the composition pass done, each row of the
// shadow pass done) on a timeline to play at a chosen speed, step by a row,
// or drag. Each moment is the Draw run again off the screen up to there,
// from the start the last Draw kept, so it is exactly what the Draw's
// image held then; nothing the program shows or keeps changes.
class TDrawReplay : public TForm {
public:
    TDrawReplay();
    ~TDrawReplay() override;

    // The current row, marked beside the picture.
    TImage RowMarker{this};
    TImage Picture{this};
    TTrackBar Timeline{this};
    TButton StepBack{this};
    TButton PlayPause{this};
    TButton StepForward{this};
    TStaticText SpeedLabel{this};
    TSpinEdit Seconds{this};
    TStaticText MomentText{this};
    TTimer Player;

    // Shows the last Draw at `moment`, kept to its moments.
    void ShowMoment(int moment);
    int Moment() const { return moment_; }
    // Plays from the current moment (from the start, at the end) until the
    // end of a pass.
    void Play();
    void Pause();
    bool Playing() const { return Player.Enabled(); }
    // A new Draw: its moments replace the last one's, from its start; in
    // a hidden window, once it is shown again.
    void DrawChanged();

private:
    friend void ShowDrawReplay();
    void Advance();
    void ShowRowMarker();
    int moment_ = 0;
    // A Draw came while the window was hidden.
    bool stale_ = false;
    // Moments a tick of the player moves on.
    int step_ = 1;
};

extern TDrawReplay* DrawReplay;

// Brings up the replay window, made the first time.
void ShowDrawReplay();
