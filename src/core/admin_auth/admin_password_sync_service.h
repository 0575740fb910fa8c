#pragma once

#include <QCoro/QCoroTask>

// Called after every change of the administrator password. The password never leaves
// this computer, so there is nothing to send: the call completes at once.
class AdminPasswordSyncService {
public:
    QCoro::Task<> syncPasswordChange();
};
