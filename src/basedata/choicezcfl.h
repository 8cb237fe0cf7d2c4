#pragma once
// The asset category picker: the category tree; choosing returns the
// category's own name (not its path) to the opener.
#include "treepicker.h"

class Tfrmchoicezcfl : public TTreePicker {
    Q_OBJECT
  public:
    explicit Tfrmchoicezcfl(QWidget* parent = nullptr);
};
