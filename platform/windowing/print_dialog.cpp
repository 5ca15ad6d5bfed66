#include "platform/windowing/print_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "platform/windowing/controls_p.h"
#include "platform/windowing/print_choice.h"

using platform_detail::FromQt;
using platform_detail::ToQt;

namespace {

TPrintDialogHook& Hook() {
    static TPrintDialogHook hook;
    return hook;
}

// The dialog's widgets over a choice: the printer by name, the file when
// printing to one, the pages.
class PrintWindow : public QDialog {
  public:
    PrintWindow(TPrintDialog& dialog, TPrintChoice& choice, QWidget* parent)
        : QDialog(parent), dialog_(dialog), choice_(choice) {
        setWindowTitle(QStringLiteral("Print"));
        auto* layout = new QVBoxLayout(this);

        auto* printerBox = new QGroupBox(QStringLiteral("Printer"), this);
        auto* printerForm = new QFormLayout(printerBox);
        printers_ = new QComboBox(printerBox);
        printers_->setObjectName(QStringLiteral("printers"));
        for (int i = 0; i < static_cast<int>(choice_.Printers.size()); ++i)
            printers_->addItem(ToQt(choice_.Caption(i)));
        printers_->setCurrentIndex(choice_.Index);
        printerForm->addRow(QStringLiteral("&Name:"), printers_);
        auto* fileRow = new QHBoxLayout;
        file_ = new QLineEdit(ToQt(choice_.FileName), printerBox);
        file_->setObjectName(QStringLiteral("file"));
        file_->setMinimumWidth(240);
        browse_ = new QPushButton(QStringLiteral("&Browse..."), printerBox);
        browse_->setAutoDefault(false);
        fileRow->addWidget(file_);
        fileRow->addWidget(browse_);
        fileLabel_ = new QLabel(QStringLiteral("&File:"), printerBox);
        fileLabel_->setBuddy(file_);
        printerForm->addRow(fileLabel_, fileRow);
        layout->addWidget(printerBox);

        auto* rangeBox = new QGroupBox(QStringLiteral("Print range"), this);
        auto* rangeLayout = new QVBoxLayout(rangeBox);
        all_ = new QRadioButton(QStringLiteral("&All"), rangeBox);
        pages_ = new QRadioButton(QStringLiteral("Pa&ges"), rangeBox);
        auto* pagesRow = new QHBoxLayout;
        const int last = dialog_.MaxPage > 0 ? dialog_.MaxPage : 9999;
        from_ = new QSpinBox(rangeBox);
        to_ = new QSpinBox(rangeBox);
        for (QSpinBox* box : {from_, to_}) box->setRange(dialog_.MinPage, last);
        from_->setValue(dialog_.FromPage);
        to_->setValue(dialog_.ToPage);
        pagesRow->addWidget(pages_);
        pagesRow->addWidget(new QLabel(QStringLiteral("from:"), rangeBox));
        pagesRow->addWidget(from_);
        pagesRow->addWidget(new QLabel(QStringLiteral("to:"), rangeBox));
        pagesRow->addWidget(to_);
        pagesRow->addStretch();
        rangeLayout->addWidget(all_);
        rangeLayout->addLayout(pagesRow);
        const bool pageNums = dialog_.Options.Contains(poPageNums);
        pages_->setEnabled(pageNums);
        (pageNums && dialog_.PrintRange == prPageNums ? pages_ : all_)->setChecked(true);
        layout->addWidget(rangeBox);

        buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        layout->addWidget(buttons_);

        connect(printers_, &QComboBox::currentIndexChanged, this, [this](int index) {
            choice_.Index = index;
            Update();
        });
        connect(file_, &QLineEdit::textChanged, this, [this](const QString& text) {
            choice_.FileName = FromQt(text);
            Update();
        });
        connect(browse_, &QPushButton::clicked, this, [this] {
            if (choice_.Browse()) file_->setText(ToQt(choice_.FileName));
        });
        connect(pages_, &QRadioButton::toggled, this, [this] { Update(); });
        connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
        Update();
    }

    // The dialog's values once confirmed.
    void Collect() {
        if (pages_->isChecked()) {
            dialog_.PrintRange = prPageNums;
            dialog_.FromPage = from_->value();
            dialog_.ToPage = std::max(from_->value(), to_->value());
        } else {
            dialog_.PrintRange = prAllPages;
        }
    }

  private:
    void Update() {
        const bool toFile = choice_.ToFile();
        fileLabel_->setEnabled(toFile);
        file_->setEnabled(toFile);
        browse_->setEnabled(toFile);
        from_->setEnabled(pages_->isChecked());
        to_->setEnabled(pages_->isChecked());
        buttons_->button(QDialogButtonBox::Ok)->setEnabled(choice_.CanPrint());
    }

    TPrintDialog& dialog_;
    TPrintChoice& choice_;
    QComboBox* printers_;
    QLabel* fileLabel_;
    QLineEdit* file_;
    QPushButton* browse_;
    QRadioButton* all_;
    QRadioButton* pages_;
    QSpinBox* from_;
    QSpinBox* to_;
    QDialogButtonBox* buttons_;
};

}  // namespace

void SetPrintDialogHook(TPrintDialogHook hook) {
    Hook() = std::move(hook);
}

bool TPrintDialog::Execute() {
    if (Hook()) return Hook()(*this);
    TPrintChoice choice = TPrintChoice::FromPrinter();
    if (platform_detail::Headless()) {
        // No one to ask: confirmed as it stands, where that can print.
        return choice.CanPrint();
    }
    PrintWindow window(*this, choice, QApplication::activeWindow());
    if (window.exec() != QDialog::Accepted || !choice.CanPrint()) return false;
    window.Collect();
    choice.Apply();
    return true;
}
