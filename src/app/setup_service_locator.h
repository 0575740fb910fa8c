#pragma once

#include <QCoro/QCoroTask>

// Fills the registry once at start-up; opens the data folders and the database on the way.
QCoro::Task<> setupServiceLocator();
