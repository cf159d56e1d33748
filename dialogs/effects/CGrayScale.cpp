#include "dialogs/effects/CGrayScale.h"

#include "ui_CGrayScale.h"

CGrayScale::CGrayScale(QWidget* parent) : QWidget(parent), form_(std::make_unique<Ui::CGrayScale>()) {
    form_->setupUi(this);
    // The text wraps in a narrow dialog; keep room for its two lines.
    form_->noOptions->setMinimumHeight(2 * form_->noOptions->fontMetrics().lineSpacing() + 2);
}

CGrayScale::~CGrayScale() = default;
