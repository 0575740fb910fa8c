#pragma once

#include "support/test_env.h"

#include <QCoro/QCoroTask>

#include <stdexcept>
#include <utility>

// Runs the task to its end and answers the error of type E it threw; fails when it threw none.
template <typename E, typename T>
E waitForError(QCoro::Task<T> task) {
    try {
        TestEnv::wait(std::move(task));
    } catch (const E& error) {
        return error;
    }
    throw std::runtime_error("expected an error");
}
