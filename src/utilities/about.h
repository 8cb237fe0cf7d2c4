#pragma once
// The about box of the help menu: a banner drawn by the program, the
// product's name and lines about this project, a link to its help page.
#include <QDialog>
#include <QPixmap>

#include <functional>

class Tfrmabout : public QDialog {
    Q_OBJECT
  public:
    // openHelpPage opens the project's help page (the about box's web label).
    explicit Tfrmabout(std::function<void()> openHelpPage = {}, QWidget* parent = nullptr);

    // The banner across the top of the box.
    static QPixmap banner(int width = 460, int height = 96);

  private:
    std::function<void()> m_openHelpPage;
};
