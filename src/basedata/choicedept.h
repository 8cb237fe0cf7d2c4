#pragma once
// The department picker: the department tree; choosing returns the
// department's own name (not its path) to the opener.
#include "treepicker.h"

class Tfrmchoicedept : public TTreePicker {
    Q_OBJECT
  public:
    explicit Tfrmchoicedept(QWidget* parent = nullptr);
};
