#include "send_player_dialog.h"

#include "dialog_support.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace mail {

TIDD_SENDPLAYER::TIDD_SENDPLAYER(QWidget* parent) : QDialog(parent) {
    setObjectName("TIDD_SENDPLAYER");
    setWindowTitle("Send Player Notification");
    auto* layout = new QVBoxLayout(this);
    m_msg = new QLabel(this);
    m_msg->setObjectName("IDC_MSG");
    m_msg->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    layout->addWidget(m_msg);
    m_box = new QCheckBox("Include Player with animation file.", this);
    m_box->setObjectName("IDC_CBOX");
    layout->addWidget(m_box);
    m_recom = new QLabel(this);
    m_recom->setObjectName("IDC_RECOM");
    m_recom->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    layout->addWidget(m_recom);
    auto* buttons = new QHBoxLayout;
    auto* send = new QPushButton("&Send", this);
    send->setObjectName("IDC_SEND");
    send->setDefault(true);
    auto* cancel = new QPushButton("&Cancel", this);
    cancel->setObjectName("IDC_CANCEL");
    cancel->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(send);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(send, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    applyDialogFont(*this);
}

void TIDD_SENDPLAYER::setRecommendation(bool withPlayer, const QString& message) {
    m_box->setChecked(withPlayer);
    m_msg->setText(message);
    m_recom->setText(withPlayer ? "Recommendation : Send WITH Player."
                                : "Recommendation : Send WITHOUT Player.");
}

bool TIDD_SENDPLAYER::includePlayer() const {
    return m_box->isChecked();
}

} // namespace mail
