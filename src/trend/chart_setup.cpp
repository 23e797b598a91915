/*
 * Runs the setup window of one chart. Edits change the window's working settings at once, while
 * save() carries them to the main chart's settings, stores them and hands the window's points to
 * the main trend. Both sets of settings live in the trend engine, picked by chartIndex(). open()
 * registers an update callback and marks the window open, closeNow() and keepOpen() switch that
 * mark, and forget() removes the callback.
 */
#include "trend/chart_setup.h"

#include "trend/main_trend_access.h"
#include "trend/trend_settings.h"
#include "trend/trend_view.h"

#include <utility>

namespace {

// The window's points handed to the main trend, both cursors ending on the last point. A window whose
// point count was lowered but which has not sampled since holds more points than the main trend is to
// keep: it gets the newest of them, since a main trend longer than its count would take every later sample
// over its last point and never scroll again.
void HandOverPoints(TrendView& from, TrendView& to, int most) {
    const int count = from.pointCount();
    // With 100 points and most at 60, 40 are skipped: main point 1 gets window point 41, and point
    // 60 gets point 100. A most below 1 trims nothing.
    const int skipped = most >= 1 && count > most ? count - most : 0;
    to.setPointCount(count - skipped);
    // Points count from 1, and values are read and written at the cursor, so the window's own
    // cursor moves as well.
    for (int p = 1; p <= count - skipped; ++p) {
        from.setCursor(p + skipped);
        to.setCursor(p);
        to.setValue(from.value());
    }
    to.redraw();
}

} // namespace

ChartSetup::ChartSetup(const ChartTwin& twin, TrendEngine& trends, SettingsStore& settings,
                       const Clock& clock, MainTrendAccess& mainTrends, TrendView& view, QLocale locale)
    : twin_(twin), trends_(trends), settings_(settings), clock_(clock), mainTrends_(mainTrends), view_(view),
      locale_(std::move(locale)) {}

// The same entry that window() gives for writing.
const TrendSettings& ChartSetup::working() const {
    return trends_.WindowTrendSettings[static_cast<std::size_t>(chartIndex())];
}

TrendSettings& ChartSetup::window() {
    return trends_.WindowTrendSettings[static_cast<std::size_t>(chartIndex())];
}

TrendSettings& ChartSetup::main() {
    return trends_.MainTrendSettings[static_cast<std::size_t>(chartIndex())];
}

ChartWindowStart ChartSetup::open(std::function<bool()> windowVisible) {
    const int i = chartIndex();
    const ChartWindowStart start = trends_.initChart(i, view_, scale_);
    mainTrends_.setMainAxisLabel(i, start.xAxisLabelText);
    // The callback holds this object's address, so forget() has to run before the object is
    // destroyed. Visibility is asked anew at each update, not fixed at opening.
    trends_.setChartWindowUpdate(i, [this, visible = std::move(windowVisible)] { UpdateChart(visible()); });
    trends_.ChartWindowOpen[i] = true;
    trends_.ChartWindowIdle[i] = true;
    trends_.NextWindowDue[i] = clock_.steadyNow(); // the first sample on the next tick
    return start;
}

void ChartSetup::UpdateChart(bool windowVisible) {
    trends_.UpdateChart(chartIndex(), view_, scale_, windowVisible);
}

EditorResult ChartSetup::editPointCount(const QString& text, EditorExit exit) {
    // A refused text leaves the setting as it was; the result tells the caller which case it is.
    const EditorResult result = EditPointCount(text, exit, window().NumPoints, locale_);
    if (result.accepted)
        window().NumPoints = static_cast<qint16>(result.value);
    return result;
}

EditorResult ChartSetup::editSampleRate(const QString& text, EditorExit exit) {
    const EditorResult result =
        EditSampleRate(text, exit, window().ChartSampleTime, twin_.sampleRateLeavePattern, locale_);
    if (result.accepted) {
        window().ChartSampleTime = result.value;
        // Makes a sample due now, so a shorter interval does not first wait out the old one.
        trends_.NextWindowDue[chartIndex()] = clock_.steadyNow();
    }
    return result;
}

EditorResult ChartSetup::editMargin(const QString& text, EditorExit exit) {
    const EditorResult result = EditMargin(text, window().VerticalMargin, locale_);
    if (result.accepted) {
        // Stored before the rescale, which is not given the margin as an argument. Enter rescales
        // with AllPoints, any other way of leaving the box with FirstPoint.
        window().VerticalMargin = static_cast<float>(result.value);
        trends_.rescaleForMargin(chartIndex(),
                                 exit == EditorExit::Enter ? TrendEngine::MarginBand::AllPoints
                                                           : TrendEngine::MarginBand::FirstPoint,
                                 view_, scale_);
    }
    return result;
}

// Changes the setting alone; unlike the margin, a new limit asks for no rescale here. The same
// goes for editMax().
EditorResult ChartSetup::editMin(const QString& text, const QString& maxText) {
    const EditorResult result = EditMin(text, maxText, window().ChartMin, window().ChartMax, locale_);
    if (result.accepted)
        window().ChartMin = static_cast<float>(result.value);
    return result;
}

EditorResult ChartSetup::editMax(const QString& text, const QString& minText) {
    const EditorResult result = EditMax(text, minText, window().ChartMax, window().ChartMin, locale_);
    if (result.accepted)
        window().ChartMax = static_cast<float>(result.value);
    return result;
}

QString ChartSetup::axisLabel() const {
    return TrendTimeText(working().NumPoints, working().ChartSampleTime, u"0.0");
}

void ChartSetup::selectScaleMode(int mode) {
    trends_.selectWindowScaleMode(chartIndex(), mode, view_, scale_);
}

bool ChartSetup::selectDataType(int dataType) {
    return trends_.changeWindowDataType(chartIndex(), dataType, view_);
}

// The box texts are checked again as if Enter had been pressed, since a box may hold text not yet
// taken over. A refused text falls back to the window's working value, so the main chart still
// gets one. The window's own settings are not changed.
void ChartSetup::save(const SetupBoxes& boxes) {
    const int i = chartIndex();
    const TrendSettings& w = window();
    TrendSettings& m = main();

    const EditorResult points = EditPointCount(boxes.numPoints, EditorExit::Enter, w.NumPoints, locale_);
    m.NumPoints = points.accepted ? static_cast<qint16>(points.value) : w.NumPoints;
    StoreTrendSetting(settings_, "NumPoints", i, QString::number(m.NumPoints));

    // The window's interval is what gets stored. Where the twin takes the main interval from the
    // box, that value goes to the running main chart's settings alone.
    StoreTrendSetting(settings_, "ChartSampleTime", i, StoredNumberText(w.ChartSampleTime));
    m.ChartSampleTime = w.ChartSampleTime;
    if (twin_.mainIntervalFromBox) {
        const EditorResult rate = EditSampleRate(boxes.sampleRate, EditorExit::Enter, w.ChartSampleTime,
                                                 twin_.sampleRateLeavePattern, locale_);
        if (rate.accepted)
            m.ChartSampleTime = rate.value;
    }
    if (twin_.saveRestartsSchedules) {
        // One reading of the clock serves both schedules, so window and main chart start from the
        // same instant.
        const SteadyTime now = clock_.steadyNow();
        trends_.NextWindowDue[i] = now;
        trends_.NextMainDue[i] = now;
    }

    m.VerticalMargin = w.VerticalMargin;
    StoreTrendSetting(settings_, "VerticalMargin", i, StoredNumberText(m.VerticalMargin));
    m.VerticalMarginFixed = w.VerticalMarginFixed;
    StoreTrendSetting(settings_, "VerticalMarginFixed", i, QString::number(m.VerticalMarginFixed));

    // Each limit is checked against the text in the other box, not against the limit just saved.
    const EditorResult min = EditMin(boxes.min, boxes.max, w.ChartMin, w.ChartMax, locale_);
    m.ChartMin = min.accepted ? static_cast<float>(min.value) : w.ChartMin;
    StoreTrendSetting(settings_, "ChartMin", i, StoredNumberText(m.ChartMin));
    const EditorResult max = EditMax(boxes.max, boxes.min, w.ChartMax, w.ChartMin, locale_);
    m.ChartMax = max.accepted ? static_cast<float>(max.value) : w.ChartMax;
    StoreTrendSetting(settings_, "ChartMax", i, StoredNumberText(m.ChartMax));

    // The main chart's own axis title keeps its span; only the label under it follows.
    mainTrends_.setMainAxisLabel(i, TrendTimeText(m.NumPoints, m.ChartSampleTime, u"0.0"));

    TrendView* mainView = trends_.mainView(i);
    // The list holds the three quantities; an empty list (a hand-edited quantity it has no entry for)
    // changes nothing.
    const bool listed = boxes.dataType >= 0 && boxes.dataType <= 2;
    if (listed && boxes.dataType != m.DataType) {
        // The old points belong to another quantity, so the trend is cut to a single point, with
        // the cursor moved onto it.
        if (mainView) {
            mainView->setPointCount(1);
            mainView->setCursor(1);
        }
        StoreTrendSetting(settings_, "DataType", i, QString::number(boxes.dataType));
        m.DataType = static_cast<qint16>(boxes.dataType);
    }
    // Without a main view the settings are still saved in full; just the title and the points have
    // nowhere to go.
    if (!mainView)
        return;
    const QString title = TrendDataTitle(m.DataType);
    // A quantity without a title keeps the one shown.
    if (!title.isEmpty())
        mainView->setTitle(title);
    // The main trend's % scale keeps its reference.
    HandOverPoints(view_, *mainView, m.NumPoints);
}

// Clears the open mark first, then returns the idle mark as it stands. keepOpen() takes the first
// step back when the window is to stay.
bool ChartSetup::closeNow() {
    trends_.ChartWindowOpen[chartIndex()] = false;
    return trends_.ChartWindowIdle[chartIndex()];
}

void ChartSetup::keepOpen() {
    trends_.ChartWindowOpen[chartIndex()] = true;
}

void ChartSetup::forget() {
    trends_.ChartWindowOpen[chartIndex()] = false;
    // The empty function releases the captured this and the visibility check, so the engine no
    // longer calls into this object through it.
    trends_.setChartWindowUpdate(chartIndex(), {});
}
