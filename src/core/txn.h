#pragma once
// The writer's side of the transaction pattern: runs the body in one
// transaction of the main connection; on failure the busy cursor is restored
// and the error's own message is shown. Returns true when committed.
#include <functional>

bool RunTransaction(const std::function<void()>& body);

// Shows the busy cursor for its lifetime.
class BusyCursor {
  public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
    void release();

  private:
    bool m_active = true;
};

// Restores every busy cursor still set (after an error).
void RestoreCursor();
