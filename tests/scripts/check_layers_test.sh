#!/usr/bin/env bash
# scripts/check-layers passes on the tree as it stands and fails, naming the place, on
# each kind of include or declaration against the rule, added to a copy of src/.
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/../.." && pwd)}"
check="$root/scripts/check-layers"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

# case name | file to change (below src/) | line appended to it | text the report must contain
cases=(
  "another feature's header, undeclared|features/characteristics/domain/entities/characteristic.h|#include \"features/product/domain/entities/product_ref.h\"|characteristics/domain/entities/characteristic.h"
  "a feature only linked through another|features/stock_adjustment/presentation/screens/stock_adjustment_page.cpp|#include \"features/category/data/models/category_model.h\"|without category in DEPS or UI_DEPS of stock_adjustment"
  "a UI dependency from data code|features/characteristics/data/models/sql_row.cpp|#include \"features/category/data/models/category_model.h\"|without category in DEPS of characteristics"
  "a screen of a feature declared without _ui|features/suppliers/data/models/supplier_model.h|#include \"features/product/presentation/screens/product_screen.h\"|without product_ui in DEPS of suppliers"
  "data code including its own screens|features/product/data/models/product_model.h|#include \"features/product/presentation/screens/product_screen.h\"|includes its own presentation/"
  "the home shell from a feature|features/dashboard/presentation/screens/dashboard_screen.cpp|#include \"features/home/presentation/screens/home_screen.h\"|features/home/presentation/screens/home_screen.h without home_ui"
  "core including a feature|core/state/cubit.h|#include \"features/product/domain/entities/product_ref.h\"|core includes features/product"
  "a core folder including a later one|core/utils/sql_row.h|#include \"core/state/cubit.h\"|core/utils includes core/state/cubit.h, which comes later in CORE_LEVELS"
  "storage including networking|core/storage/preference_store.h|#include \"core/networking/backend_session.h\"|core/storage includes core/networking/backend_session.h"
  "a data folder of core including a widget|core/format/status_type.h|#include \"core/widgets/responsive.h\"|core/format includes core/widgets/responsive.h"
  "data code including a widget of core|features/product/data/models/product_model.h|#include \"core/widgets/responsive.h\"|data code includes core/widgets/responsive.h, which is in ambrel_core_ui"
  "a window in data code, by its module's name|features/product/data/models/product_model.h|#include <QtWidgets/QWidget>|data code includes QtWidgets/QWidget, of QtWidgets"
  "a window in data code, by its short name|features/characteristics/data/models/sql_row.cpp|#include <QWidget>|data code includes QWidget, of QtWidgets, which data libraries do not link"
  "a picture in a data folder of core, by its module's header|core/format/status_type.h|#include \"QtGui/qimage.h\"|data code includes QtGui/qimage.h, of QtGui"
  "printing in a feature's domain, by its module's name|features/characteristics/domain/entities/characteristic.h|#include <QtPrintSupport/QPrinter>|data code includes QtPrintSupport/QPrinter, of QtPrintSupport"
  "a whole drawing module in core's data|core/database/database_service.h|#include <QtGui>|data code includes QtGui, of QtGui"
  "ambrel_core given a folder that draws|core/CMakeLists.txt|set(CORE_DATA dependency_injection utils widgets)|CORE_DATA is not the first folders of CORE_LEVELS"
  "a declared circle|features/unit/CMakeLists.txt|ambrel_feature(unit DEPS product)|has a circle"
  "a feature declaring home|features/pos/CMakeLists.txt|ambrel_feature(pos DEPS product settings home UI_DEPS product_ui)|only the application uses the home shell"
)

# case name | file added (below src/) | text the report must contain
placed=(
  "a folder kind outside the list|features/pos/presentation/table/cart_table.h|in presentation/table/, a folder kind outside FOLDER_KINDS"
  "a second spelling of a kind|features/stock_receipts/data/datasource/receipt_reader.h|in data/datasource/, a folder kind outside FOLDER_KINDS"
  "a file straight in its layer|features/suppliers/presentation/supplier_page.h|not at presentation/<kind>/<file>"
  "a file below its kind|features/pos/presentation/widgets/cart/cart_row.h|not at presentation/<kind>/<file>"
  "a layer of another name|features/labels/ui/widgets/label_row.h|outside data/, domain/ and presentation/"
  "a dialog outside dialogs/|features/pos/presentation/widgets/discount_dialog.h|named as one of presentation/dialogs/, sits in widgets/"
  "a screen outside screens/|features/reports/presentation/sections/stock_screen.cpp|named as one of presentation/screens/, sits in sections/"
  "a state holder outside cubit/|features/labels/presentation/widgets/label_cubit.h|named as one of presentation/cubit/, sits in widgets/"
)

mkdir -p "$work/clean"
cp -r "$root/src" "$work/clean/src"
if ! out="$(python3 "$check" "$work/clean" 2>&1)"; then
  echo "FAIL: the tree as it stands: $out"
  failures=$((failures + 1))
fi

for entry in "${cases[@]}"; do
  IFS='|' read -r name file line expected <<<"$entry"
  tree="$work/clean"
  target="$tree/src/$file"
  [ -f "$target" ] || { echo "FAIL: $name: $file is gone"; failures=$((failures + 1)); continue; }
  cp "$target" "$work/saved"
  if [[ "$file" == */CMakeLists.txt ]]; then
    printf '%s\n' "$line" >"$target"   # the declaration replaces the old one
  else
    printf '\n%s\n' "$line" >>"$target"
  fi
  if out="$(python3 "$check" "$tree" 2>&1)"; then
    echo "FAIL: $name: check-layers passed"
    failures=$((failures + 1))
  elif [[ "$out" != *"$expected"* ]]; then
    echo "FAIL: $name: the report does not say \"$expected\":"
    echo "$out"
    failures=$((failures + 1))
  fi
  cp "$work/saved" "$target"
done

for entry in "${placed[@]}"; do
  IFS='|' read -r name file expected <<<"$entry"
  target="$work/clean/src/$file"
  [ -e "$target" ] && { echo "FAIL: $name: $file exists already"; failures=$((failures + 1)); continue; }
  mkdir -p "$(dirname "$target")"
  printf '#pragma once\n' >"$target"
  if out="$(python3 "$check" "$work/clean" 2>&1)"; then
    echo "FAIL: $name: check-layers passed"
    failures=$((failures + 1))
  elif [[ "$out" != *"$expected"* ]]; then
    echo "FAIL: $name: the report does not say \"$expected\":"
    echo "$out"
    failures=$((failures + 1))
  fi
  rm "$target"
  rmdir -p --ignore-fail-on-non-empty "$(dirname "$target")"
done

[ "$failures" -eq 0 ] && echo "check-layers: $((${#cases[@]} + ${#placed[@]})) violations caught"
exit "$failures"
