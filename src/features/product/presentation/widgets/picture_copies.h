#pragma once

#include <QObject>

#include <memory>

class ProductLocalDatasource;
class SmallCopyMaker;

namespace ProductPictureCopies {

// Makes the small copies the products' pictures are missing, in the background, so that a
// picture is rarely read at full size when first shown: the catalogue's picture files are
// read in parts of partRows products while the database has nothing else to do, and each
// part is handed to a SmallCopyMaker (owned by owner) as it arrives. Answers the maker.
SmallCopyMaker* start(std::shared_ptr<ProductLocalDatasource> products, QObject* owner, int partRows = 2000);

}  // namespace ProductPictureCopies
