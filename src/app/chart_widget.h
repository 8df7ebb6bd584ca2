#pragma once
// The history's chart on Linux: paints the geometry the controller laid out
// (chart/history_chart.h) as it is, shape by shape, and says when its
// size changed so that the chart is laid out again for it. It knows nothing
// of periods or formats.
#include <QWidget>
#include <functional>

#include "chart/history_chart.h"

namespace tovane::app {

class ChartWidget : public QWidget {
  Q_OBJECT

 public:
  explicit ChartWidget(QWidget* parent = nullptr);

  // Replaces the chart; one repaint, never an empty frame in between.
  void SetChart(HistoryChart chart);
  const HistoryChart& Chart() const { return chart_; }
  void OnResized(std::function<void()> resized) { resized_ = std::move(resized); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  HistoryChart chart_;
  std::function<void()> resized_;
};

}  // namespace tovane::app
