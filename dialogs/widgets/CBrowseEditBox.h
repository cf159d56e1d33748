#pragma once
// A folder box: shows the folder a dialog keeps in its own variable. The
// keyboard cannot change it; selecting, copying and the context menu work
// as in any text box.

#include <QLineEdit>

class CBrowseEditBox : public QLineEdit {
    Q_OBJECT
public:
    explicit CBrowseEditBox(QWidget* parent = nullptr);
};
