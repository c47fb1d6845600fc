#pragma once

#include <QPushButton>

namespace screen {

// The menu button cmdMnuView: a small bevelled button drawn in the screen's colours, with its
// caption in bold 9-point "굴림".
class MenuButton : public QPushButton {
    Q_OBJECT
public:
    explicit MenuButton(QWidget* parent = nullptr);
    // Takes the caption's size for the screen's scale (units.h).
    void applyScale();

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace screen
