#include "dialogs/effects/CGrayScale.h"

#include "ui_CGrayScale.h"

CGrayScale::CGrayScale(QWidget* parent) : QWidget(parent), form_(std::make_unique<Ui::CGrayScale>()) {
    form_->setupUi(this);
}

CGrayScale::~CGrayScale() = default;
