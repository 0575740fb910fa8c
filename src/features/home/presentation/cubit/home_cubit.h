#pragma once

// Minimal stand-in for the home shell's state holder: only what the products page reads.

#include "core/state/cubit.h"

enum class PageAction { none, selectStockEntry, selectSale, restock, productList, createProduct, createStockEntry, newSale };

struct HomeState {
    int index = 0;
    PageAction action = PageAction::none;
};

class HomeCubit : public Cubit<HomeState> {
public:
    explicit HomeCubit(QObject* parent = nullptr) : Cubit<HomeState>(HomeState{}, parent) {}

    void navigate(int index, PageAction action = PageAction::none) { emit(HomeState{index, action}); }
    void clearAction() { emit(HomeState{state().index, PageAction::none}); }
};
