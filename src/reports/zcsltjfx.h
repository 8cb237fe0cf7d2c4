#pragma once
// 资产统计图表分析: the register divided by one grouping column, as a pie, a
// bar chart and a table of sums with each group's share of the register.
// The totals are read once when the form opens.
#include "reports/chartstats.h"

#include <QDialog>

class DataGrid;
class QChart;
class QChartView;
class QCategoryAxis;
class QGraphicsSimpleTextItem;
class QListWidget;
class QPieSeries;
class QBarSeries;
class QPushButton;
class QRadioButton;
class QTabWidget;

class Tfrmzcsltjfx : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrmzcsltjfx(QWidget* parent = nullptr);

    // The handlers, as the form's controls call them.
    void FormShow();
    void ListBoxClick();
    void MeasureClick(ChartMeasure m);
    void PageControl1Change();
    bool FillCharts();
    bool CmdExportClick();
    void BtnPrintClick();
    void ExcelBtnClick();

    // What the charts show now.
    const QList<ChartRow>& rows() const { return m_rows; }
    ChartMeasure currentMeasure() const { return m_measure; }
    QString currentStatement() const { return m_statement; }
    const ChartTotals& totals() const { return m_totals; }
    QChart* pieChart() const;
    QChart* barChart() const;
    QPieSeries* pieSeries() const { return m_pie; }
    QBarSeries* barSeries() const { return m_bars; }
    DataGrid* grid() const { return m_grid; }

    // The text of a group's value in the legends and labels, as the table
    // and its footer show it.
    QString valueText(ChartSum sum) const;

    // The value labels over the bars and beside the slices (hidden where
    // they would cover another), the bar chart's group axis, and the legend
    // of every group (a scrolling list beside the charts).
    const QList<QGraphicsSimpleTextItem*>& barLabels() const { return m_barLabels; }
    const QList<QGraphicsSimpleTextItem*>& pieLabels() const { return m_pieLabels; }
    QCategoryAxis* groupAxis() const { return m_groupAxis; }
    QListWidget* legend() const { return m_legend; }
    // Lays the value labels out again for the charts' present size.
    void placeValueLabels();

  private:
    void buildCharts();
    void refreshTable();
    QChartView* currentChartView() const;
    void placeBarLabels();
    void placePieLabels();

    QTabWidget* m_pages;
    QChartView* m_pieView;
    QChartView* m_barView;
    QPieSeries* m_pie;
    QBarSeries* m_bars;
    DataGrid* m_grid;
    QListWidget* m_list;
    QListWidget* m_legend;
    QCategoryAxis* m_groupAxis;
    QList<QGraphicsSimpleTextItem*> m_barLabels;
    QList<QGraphicsSimpleTextItem*> m_pieLabels;
    QRadioButton* m_measures[3];
    QPushButton* m_export;
    QPushButton* m_excel;
    QPushButton* m_print;

    ChartTotals m_totals;
    ChartMeasure m_measure = ChartMeasure::Quantity;
    QString m_column;  // grouping of the current statement
    QString m_caption; // its caption
    QString m_statement;
    QList<ChartRow> m_rows;
};
