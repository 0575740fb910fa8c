#pragma once

#include "sales_page_fixture.h"

#include <QString>

// Two tills' sales in March 2026 (the numbers each till gave, "T1-…" and "T2-…"), this till's
// two shifts (S1 closed, S2 open) and the other till's open shift SB:
// a1 this till, S1, cash 10; a2 this till, S2, card 20 (with salted crisps); a3 this till,
// S2, cash 5, refunded; b1 other till, SB, cash 7; b2 other till, no shift, card 3.
template <typename Base>
class SaleOriginFixture : public Base {
protected:
    void seedTwoTills() {
        thisTill = QString::fromStdString(this->db.scalar("SELECT till_id FROM till"));
        this->addProduct("p2", "Salted crisps", 3, 1);
        const std::string mine = thisTill.toStdString();
        const std::string theirs = otherTill.toStdString();
        this->db.exec("INSERT INTO shifts (id, till_id, opened_at, opened_by, opening_float) VALUES "
                      "('S1', '" +
                      mine +
                      "', '2026-03-02 08:00:00', 'Mona', 50), "
                      "('SB', '" +
                      theirs + "', '2026-03-02 08:30:00', 'Omar', 20)");
        sale("a1", "2026-03-02 10:00:00", 10, "'cash'", mine, "T1-000001", "S1");
        sale("b1", "2026-03-02 09:00:00", 7, "'cash'", theirs, "T2-000001", "SB");
        this->db.exec("UPDATE shifts SET closed_at = '2026-03-02 18:00:00', closed_by = 'Mona' WHERE id = 'S1'");
        this->db.exec("INSERT INTO shifts (id, till_id, opened_at, opened_by, opening_float) VALUES "
                      "('S2', '" +
                      mine + "', '2026-03-03 08:00:00', 'Mona', 50)");
        sale("a2", "2026-03-03 11:00:00", 20, "'card'", mine, "T1-000002", "S2", "p2");
        sale("a3", "2026-03-03 12:00:00", 5, "'cash'", mine, "T1-000003", "S2");
        this->db.exec("UPDATE sales SET status = 'refunded' WHERE id = 'a3'");
        sale("b2", "2026-03-04 09:00:00", 3, "'card'", theirs, "T2-000002", "");
    }

    QString thisTill;
    QString otherTill = QStringLiteral("0b7f3c2e-5d41-4a8e-9c1f-2e6a7d9b4c10");

private:
    void sale(const std::string& id, const std::string& at, double total, const std::string& method,
              const std::string& till, const std::string& number, const std::string& shift,
              const std::string& product = "p1") {
        this->addSale(id, at, total, {{product, 1, total}}, method);
        this->db.exec("UPDATE sales SET till_id = '" + till + "', number = '" + number + "' WHERE id = '" + id + "'");
        if (!shift.empty())
            this->db.exec("INSERT INTO shift_sales (sale_id, shift_id) VALUES ('" + id + "', '" + shift + "')");
    }
};
