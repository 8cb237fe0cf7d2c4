#pragma once
// 资产分组统计报表选择: the grouping, one of its values or all of them, and
// the print of the grouping's template. Reads only; checks no right (the
// menu entry does).
#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
struct Grouping;

class Tfrmzcfz_print_select : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrmzcfz_print_select(QWidget* parent = nullptr);

    // The handlers, as the form's controls call them.
    void Cmbtiaojian1Change();
    void Cmbtiaojian2Exit();
    // True when the preview was shown.
    bool BitBtn1Click();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    const Grouping* grouping() const;

    QComboBox* m_group;
    QComboBox* m_value;
};
