#pragma once

// TIDD_SENDPLAYER, caption "Send Player Notification": recommends sending the
// animation with or without the player.
//   IDC_MSG (lowered panel)  IDC_CBOX "Include Player with animation file."
//   IDC_RECOM (lowered panel)  IDC_SEND "&Send" (default)  IDC_CANCEL "&Cancel"

#include <QDialog>

class QCheckBox;
class QLabel;

namespace mail {

class TIDD_SENDPLAYER final : public QDialog {
    Q_OBJECT
public:
    explicit TIDD_SENDPLAYER(QWidget* parent = nullptr);

    void setRecommendation(bool withPlayer, const QString& message);
    bool includePlayer() const;

private:
    QLabel* m_msg;
    QCheckBox* m_box;
    QLabel* m_recom;
};

} // namespace mail
