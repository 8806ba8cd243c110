#pragma once

#include "help/SysInfo.h"

#include <QDialog>
#include <functional>
#include <memory>

class LineShape;
class QLabel;
class QPushButton;

// The About box: title, version, description and disclaimer beside the picture, and a button
// that starts the system-information tool. Modeless; OK and the close box unload it.
class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* owner);
    ~frmAbout() override;

    // Replaces what StartSysInfo uses of the machine (the tests' fakes).
    void setSysInfoPlatform(std::function<bool(const QString&)> fileExists,
                            std::function<bool(const QString&)> launch,
                            std::unique_ptr<RegistryApi> registry);

    QLabel* picIcon = nullptr;
    QLabel* lblTitle = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblDescription = nullptr;
    LineShape* Line1[2] = {nullptr, nullptr};
    QLabel* lblDisclaimer = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdSysInfo = nullptr;

    void StartSysInfo();

public slots:
    void reject() override;

private:
    void buildControls();

    std::unique_ptr<RegistryApi> m_registry;
    std::function<bool(const QString&)> m_fileExists;
    std::function<bool(const QString&)> m_launch;
};
