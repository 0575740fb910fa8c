#include "features/shop_server/data/server/server_schema.h"

#include <vector>

namespace shop_server::ServerSchema {

namespace {

// clang-format off
// Version 1. Pushes take one advisory lock until they commit, so server_seq is given in
// commit order and a till that read up to a number never misses a smaller one later.
const char* const kVersion1 = R"sql(
CREATE TABLE ambrel.tills (
    till_id          TEXT PRIMARY KEY,
    till_code        TEXT NOT NULL,
    highest_till_seq BIGINT NOT NULL DEFAULT 0,
    first_seen       TIMESTAMPTZ NOT NULL DEFAULT now(),
    last_seen        TIMESTAMPTZ NOT NULL DEFAULT now()
);
CREATE TABLE ambrel.till_numbers (
    till_id TEXT NOT NULL REFERENCES ambrel.tills (till_id),
    entity  TEXT NOT NULL,
    highest BIGINT NOT NULL,
    PRIMARY KEY (till_id, entity)
);
CREATE SEQUENCE ambrel.server_seq;
CREATE TABLE ambrel.events (
    server_seq  BIGINT PRIMARY KEY DEFAULT nextval('ambrel.server_seq'),
    event_id    TEXT NOT NULL UNIQUE,
    till_id     TEXT NOT NULL REFERENCES ambrel.tills (till_id),
    till_seq    BIGINT NOT NULL,
    kind        TEXT NOT NULL,
    payload     TEXT NOT NULL,
    local_time  TEXT NOT NULL,
    received_at TIMESTAMPTZ NOT NULL DEFAULT now()
);
ALTER SEQUENCE ambrel.server_seq OWNED BY ambrel.events.server_seq;
CREATE INDEX events_till_order ON ambrel.events (till_id, till_seq);
CREATE TABLE ambrel.entity_states (
    entity     TEXT NOT NULL,
    uid        TEXT NOT NULL,
    op         TEXT NOT NULL,
    state      JSONB,
    server_seq BIGINT NOT NULL REFERENCES ambrel.events (server_seq),
    PRIMARY KEY (entity, uid)
);
CREATE TABLE ambrel.stock_movements (
    event_id TEXT NOT NULL REFERENCES ambrel.events (event_id),
    product  TEXT NOT NULL,
    delta    NUMERIC NOT NULL,
    PRIMARY KEY (event_id, product)
);
CREATE TABLE ambrel.product_stock (
    product  TEXT PRIMARY KEY,
    quantity NUMERIC NOT NULL DEFAULT 0
);

CREATE FUNCTION ambrel.push_events(p_till_id TEXT, p_till_code TEXT, p_events JSONB)
RETURNS TABLE (pushed_event_id TEXT, pushed_server_seq BIGINT)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $fn$
DECLARE
    e JSONB;
    doc JSONB;
    seq BIGINT;
    top BIGINT := 0;
    num TEXT;
BEGIN
    PERFORM pg_advisory_xact_lock(hashtext('ambrel.events'));
    INSERT INTO ambrel.tills AS t (till_id, till_code) VALUES (p_till_id, p_till_code)
        ON CONFLICT (till_id) DO UPDATE SET till_code = EXCLUDED.till_code, last_seen = now();
    FOR e IN SELECT value FROM jsonb_array_elements(p_events) LOOP
        IF e->>'till_id' IS DISTINCT FROM p_till_id THEN
            RAISE EXCEPTION 'an event of another till' USING ERRCODE = '22023';
        END IF;
        seq := NULL;
        INSERT INTO ambrel.events AS ev (event_id, till_id, till_seq, kind, payload, local_time)
            VALUES (e->>'event_id', p_till_id, (e->>'till_seq')::BIGINT, e->>'kind', e->>'payload', e->>'local_time')
            ON CONFLICT (event_id) DO NOTHING
            RETURNING ev.server_seq INTO seq;
        IF seq IS NULL THEN
            SELECT ev.server_seq INTO seq FROM ambrel.events ev WHERE ev.event_id = e->>'event_id';
        ELSE
            doc := (e->>'payload')::JSONB;
            INSERT INTO ambrel.stock_movements (event_id, product, delta)
                SELECT e->>'event_id', m->>'product', sum((m->>'delta')::NUMERIC)
                FROM jsonb_array_elements(COALESCE(doc->'movements', '[]'::JSONB)) AS m
                GROUP BY m->>'product';
            INSERT INTO ambrel.product_stock AS s (product, quantity)
                SELECT sm.product, sm.delta FROM ambrel.stock_movements sm WHERE sm.event_id = e->>'event_id'
                ON CONFLICT (product) DO UPDATE SET quantity = s.quantity + EXCLUDED.quantity;
            IF doc->>'uid' IS NOT NULL THEN
                INSERT INTO ambrel.entity_states AS st (entity, uid, op, state, server_seq)
                    VALUES (doc->>'entity', doc->>'uid', COALESCE(doc->>'op', ''), doc->'state', seq)
                    ON CONFLICT (entity, uid) DO UPDATE
                        SET op = EXCLUDED.op, state = EXCLUDED.state, server_seq = EXCLUDED.server_seq
                        WHERE st.server_seq < EXCLUDED.server_seq;
            END IF;
            num := substring(doc->'state'->>'number' FROM '-([0-9]{1,18})$');
            IF num IS NOT NULL THEN
                INSERT INTO ambrel.till_numbers AS n (till_id, entity, highest)
                    VALUES (p_till_id, doc->>'entity', num::BIGINT)
                    ON CONFLICT (till_id, entity) DO UPDATE SET highest = greatest(n.highest, EXCLUDED.highest);
            END IF;
            UPDATE ambrel.tills SET highest_till_seq = greatest(highest_till_seq, (e->>'till_seq')::BIGINT)
                WHERE till_id = p_till_id;
        END IF;
        top := greatest(top, seq);
        pushed_event_id := e->>'event_id';
        pushed_server_seq := seq;
        RETURN NEXT;
    END LOOP;
    PERFORM pg_notify('ambrel_events', top::TEXT);
END
$fn$;
REVOKE ALL ON FUNCTION ambrel.push_events(TEXT, TEXT, JSONB) FROM PUBLIC;

CREATE FUNCTION ambrel.grant_till_role(p_role TEXT, p_verifier TEXT) RETURNS VOID
LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp AS $fn$
BEGIN
    IF EXISTS (SELECT 1 FROM pg_roles WHERE rolname = p_role) THEN
        EXECUTE format('ALTER ROLE %I LOGIN PASSWORD %L', p_role, p_verifier);
    ELSE
        EXECUTE format('CREATE ROLE %I LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE NOINHERIT PASSWORD %L',
                       p_role, p_verifier);
    END IF;
    EXECUTE format('GRANT CONNECT ON DATABASE %I TO %I', current_database(), p_role);
    EXECUTE format('GRANT USAGE ON SCHEMA ambrel TO %I', p_role);
    EXECUTE format('GRANT SELECT ON ambrel.schema_version, ambrel.tills, ambrel.till_numbers, ambrel.events, '
                   'ambrel.entity_states, ambrel.stock_movements, ambrel.product_stock TO %I', p_role);
    EXECUTE format('GRANT EXECUTE ON FUNCTION ambrel.push_events(TEXT, TEXT, JSONB) TO %I', p_role);
END
$fn$;
REVOKE ALL ON FUNCTION ambrel.grant_till_role(TEXT, TEXT) FROM PUBLIC;
)sql";

// Version 2: a batch is applied by one statement per table rather than event by event, with
// the same results.
const char* const kVersion2 = R"sql(
CREATE OR REPLACE FUNCTION ambrel.push_events(p_till_id TEXT, p_till_code TEXT, p_events JSONB)
RETURNS TABLE (pushed_event_id TEXT, pushed_server_seq BIGINT)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $fn$
DECLARE
    changed BIGINT;
    top BIGINT;
BEGIN
    PERFORM pg_advisory_xact_lock(hashtext('ambrel.events'));
    IF EXISTS (SELECT 1 FROM jsonb_array_elements(p_events) AS b(e) WHERE b.e->>'till_id' IS DISTINCT FROM p_till_id) THEN
        RAISE EXCEPTION 'an event of another till' USING ERRCODE = '22023';
    END IF;
    INSERT INTO ambrel.tills AS t (till_id, till_code) VALUES (p_till_id, p_till_code)
        ON CONFLICT (till_id) DO UPDATE SET till_code = EXCLUDED.till_code, last_seen = now();
    WITH added AS (
        -- Numbered in the batch's order, which is the till's.
        INSERT INTO ambrel.events AS ev (event_id, till_id, till_seq, kind, payload, local_time)
            SELECT b.e->>'event_id', p_till_id, (b.e->>'till_seq')::BIGINT, b.e->>'kind', b.e->>'payload',
                   b.e->>'local_time'
            FROM jsonb_array_elements(p_events) WITH ORDINALITY AS b(e, ord)
            ORDER BY b.ord
            ON CONFLICT (event_id) DO NOTHING
            RETURNING ev.server_seq AS seq, ev.event_id AS id, ev.till_seq AS till_order, ev.payload::JSONB AS doc
    ), moved AS (
        INSERT INTO ambrel.stock_movements (event_id, product, delta)
            SELECT a.id, m.value->>'product', sum((m.value->>'delta')::NUMERIC)
            FROM added a, jsonb_array_elements(COALESCE(a.doc->'movements', '[]'::JSONB)) AS m
            GROUP BY a.id, m.value->>'product'
            RETURNING product AS moved_product, delta AS moved_delta
    ), stocked AS (
        INSERT INTO ambrel.product_stock AS s (product, quantity)
            SELECT moved_product, sum(moved_delta) FROM moved GROUP BY moved_product
            ON CONFLICT (product) DO UPDATE SET quantity = s.quantity + EXCLUDED.quantity
    ), stated AS (
        INSERT INTO ambrel.entity_states AS st (entity, uid, op, state, server_seq)
            SELECT DISTINCT ON (a.doc->>'entity', a.doc->>'uid')
                   a.doc->>'entity', a.doc->>'uid', COALESCE(a.doc->>'op', ''), a.doc->'state', a.seq
            FROM added a
            WHERE a.doc->>'uid' IS NOT NULL
            ORDER BY a.doc->>'entity', a.doc->>'uid', a.seq DESC
            ON CONFLICT (entity, uid) DO UPDATE
                SET op = EXCLUDED.op, state = EXCLUDED.state, server_seq = EXCLUDED.server_seq
                WHERE st.server_seq < EXCLUDED.server_seq
    ), numbered AS (
        INSERT INTO ambrel.till_numbers AS n (till_id, entity, highest)
            SELECT p_till_id, a.doc->>'entity', max(substring(a.doc->'state'->>'number' FROM '-([0-9]{1,18})$')::BIGINT)
            FROM added a
            WHERE substring(a.doc->'state'->>'number' FROM '-([0-9]{1,18})$') IS NOT NULL
            GROUP BY a.doc->>'entity'
            ON CONFLICT (till_id, entity) DO UPDATE SET highest = greatest(n.highest, EXCLUDED.highest)
    )
    UPDATE ambrel.tills AS t SET highest_till_seq = greatest(t.highest_till_seq, (SELECT max(till_order) FROM added))
        WHERE t.till_id = p_till_id AND EXISTS (SELECT 1 FROM added);
    GET DIAGNOSTICS changed = ROW_COUNT;
    RETURN QUERY
        SELECT ev.event_id, ev.server_seq
        FROM jsonb_array_elements(p_events) WITH ORDINALITY AS b(e, ord)
        JOIN ambrel.events ev ON ev.event_id = b.e->>'event_id'
        ORDER BY b.ord;
    IF changed > 0 THEN
        SELECT max(ev.server_seq) INTO top FROM ambrel.events ev;
        PERFORM pg_notify('ambrel_events', top::TEXT);
    END IF;
END
$fn$;
)sql";
// Version 3: each till's highest human numbers, read from the document each event is about
// (a sale's, a refund's, a receipt's, an adjustment's own number, not the numbers of other
// tills' documents its state also holds), kept as batches are pushed and filled from the
// events already held.
const char* const kVersion3 = R"sql(
CREATE FUNCTION ambrel.event_number(p_doc JSONB) RETURNS BIGINT
LANGUAGE sql IMMUTABLE SET search_path = pg_catalog, pg_temp AS $fn$
    SELECT substring(CASE p_doc->>'entity'
        WHEN 'sale' THEN p_doc->'state'->'sale'->>'number'
        WHEN 'refund' THEN CASE WHEN p_doc->>'uid' = p_doc->'state'->'sale'->>'id'
            THEN p_doc->'state'->'sale'->>'refund_number'
            ELSE (SELECT r->>'number' FROM jsonb_array_elements(
                      CASE jsonb_typeof(p_doc->'state'->'refunds') WHEN 'array' THEN p_doc->'state'->'refunds'
                      ELSE '[]'::JSONB END) AS r
                  WHERE r->>'id' = p_doc->>'uid' LIMIT 1) END
        WHEN 'stock_receipt' THEN p_doc->'state'->'receipt'->>'number'
        WHEN 'adjustment' THEN p_doc->'state'->'adjustment'->>'number'
        END FROM '-([0-9]{1,18})$')::BIGINT
$fn$;
REVOKE ALL ON FUNCTION ambrel.event_number(JSONB) FROM PUBLIC;

CREATE OR REPLACE FUNCTION ambrel.push_events(p_till_id TEXT, p_till_code TEXT, p_events JSONB)
RETURNS TABLE (pushed_event_id TEXT, pushed_server_seq BIGINT)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $fn$
DECLARE
    changed BIGINT;
    top BIGINT;
BEGIN
    PERFORM pg_advisory_xact_lock(hashtext('ambrel.events'));
    IF EXISTS (SELECT 1 FROM jsonb_array_elements(p_events) AS b(e) WHERE b.e->>'till_id' IS DISTINCT FROM p_till_id) THEN
        RAISE EXCEPTION 'an event of another till' USING ERRCODE = '22023';
    END IF;
    INSERT INTO ambrel.tills AS t (till_id, till_code) VALUES (p_till_id, p_till_code)
        ON CONFLICT (till_id) DO UPDATE SET till_code = EXCLUDED.till_code, last_seen = now();
    WITH added AS (
        -- Numbered in the batch's order, which is the till's.
        INSERT INTO ambrel.events AS ev (event_id, till_id, till_seq, kind, payload, local_time)
            SELECT b.e->>'event_id', p_till_id, (b.e->>'till_seq')::BIGINT, b.e->>'kind', b.e->>'payload',
                   b.e->>'local_time'
            FROM jsonb_array_elements(p_events) WITH ORDINALITY AS b(e, ord)
            ORDER BY b.ord
            ON CONFLICT (event_id) DO NOTHING
            RETURNING ev.server_seq AS seq, ev.event_id AS id, ev.till_seq AS till_order, ev.payload::JSONB AS doc
    ), moved AS (
        INSERT INTO ambrel.stock_movements (event_id, product, delta)
            SELECT a.id, m.value->>'product', sum((m.value->>'delta')::NUMERIC)
            FROM added a, jsonb_array_elements(COALESCE(a.doc->'movements', '[]'::JSONB)) AS m
            GROUP BY a.id, m.value->>'product'
            RETURNING product AS moved_product, delta AS moved_delta
    ), stocked AS (
        INSERT INTO ambrel.product_stock AS s (product, quantity)
            SELECT moved_product, sum(moved_delta) FROM moved GROUP BY moved_product
            ON CONFLICT (product) DO UPDATE SET quantity = s.quantity + EXCLUDED.quantity
    ), stated AS (
        INSERT INTO ambrel.entity_states AS st (entity, uid, op, state, server_seq)
            SELECT DISTINCT ON (a.doc->>'entity', a.doc->>'uid')
                   a.doc->>'entity', a.doc->>'uid', COALESCE(a.doc->>'op', ''), a.doc->'state', a.seq
            FROM added a
            WHERE a.doc->>'uid' IS NOT NULL
            ORDER BY a.doc->>'entity', a.doc->>'uid', a.seq DESC
            ON CONFLICT (entity, uid) DO UPDATE
                SET op = EXCLUDED.op, state = EXCLUDED.state, server_seq = EXCLUDED.server_seq
                WHERE st.server_seq < EXCLUDED.server_seq
    ), numbered AS (
        INSERT INTO ambrel.till_numbers AS n (till_id, entity, highest)
            SELECT p_till_id, a.doc->>'entity', max(ambrel.event_number(a.doc))
            FROM added a
            WHERE ambrel.event_number(a.doc) IS NOT NULL
            GROUP BY a.doc->>'entity'
            ON CONFLICT (till_id, entity) DO UPDATE SET highest = greatest(n.highest, EXCLUDED.highest)
    )
    UPDATE ambrel.tills AS t SET highest_till_seq = greatest(t.highest_till_seq, (SELECT max(till_order) FROM added))
        WHERE t.till_id = p_till_id AND EXISTS (SELECT 1 FROM added);
    GET DIAGNOSTICS changed = ROW_COUNT;
    RETURN QUERY
        SELECT ev.event_id, ev.server_seq
        FROM jsonb_array_elements(p_events) WITH ORDINALITY AS b(e, ord)
        JOIN ambrel.events ev ON ev.event_id = b.e->>'event_id'
        ORDER BY b.ord;
    IF changed > 0 THEN
        SELECT max(ev.server_seq) INTO top FROM ambrel.events ev;
        PERFORM pg_notify('ambrel_events', top::TEXT);
    END IF;
END
$fn$;

INSERT INTO ambrel.till_numbers AS n (till_id, entity, highest)
    SELECT e.till_id, e.payload::JSONB->>'entity', max(ambrel.event_number(e.payload::JSONB))
    FROM ambrel.events e
    WHERE ambrel.event_number(e.payload::JSONB) IS NOT NULL
    GROUP BY e.till_id, e.payload::JSONB->>'entity'
    ON CONFLICT (till_id, entity) DO UPDATE SET highest = greatest(n.highest, EXCLUDED.highest);
)sql";
// Version 4: a purchase order's number counts among its till's numbers, filled from the
// events already held; and the shop has an id of its own, so a till told to join another
// server knows it is another shop.
const char* const kVersion4 = R"sql(
CREATE OR REPLACE FUNCTION ambrel.event_number(p_doc JSONB) RETURNS BIGINT
LANGUAGE sql IMMUTABLE SET search_path = pg_catalog, pg_temp AS $fn$
    SELECT substring(CASE p_doc->>'entity'
        WHEN 'sale' THEN p_doc->'state'->'sale'->>'number'
        WHEN 'refund' THEN CASE WHEN p_doc->>'uid' = p_doc->'state'->'sale'->>'id'
            THEN p_doc->'state'->'sale'->>'refund_number'
            ELSE (SELECT r->>'number' FROM jsonb_array_elements(
                      CASE jsonb_typeof(p_doc->'state'->'refunds') WHEN 'array' THEN p_doc->'state'->'refunds'
                      ELSE '[]'::JSONB END) AS r
                  WHERE r->>'id' = p_doc->>'uid' LIMIT 1) END
        WHEN 'stock_receipt' THEN p_doc->'state'->'receipt'->>'number'
        WHEN 'adjustment' THEN p_doc->'state'->'adjustment'->>'number'
        WHEN 'purchase_order' THEN p_doc->'state'->'order'->>'number'
        END FROM '-([0-9]{1,18})$')::BIGINT
$fn$;

INSERT INTO ambrel.till_numbers AS n (till_id, entity, highest)
    SELECT e.till_id, 'purchase_order', max(ambrel.event_number(e.payload::JSONB))
    FROM ambrel.events e
    WHERE e.kind LIKE 'purchase\_order.%' AND ambrel.event_number(e.payload::JSONB) IS NOT NULL
    GROUP BY e.till_id
    ON CONFLICT (till_id, entity) DO UPDATE SET highest = greatest(n.highest, EXCLUDED.highest);

CREATE TABLE ambrel.shop (
    only_row BOOLEAN PRIMARY KEY DEFAULT TRUE CHECK (only_row),
    shop_id  TEXT NOT NULL DEFAULT gen_random_uuid()::TEXT
);
INSERT INTO ambrel.shop DEFAULT VALUES;
-- The tills' roles made before this version read it too.
DO $do$
DECLARE
    r TEXT;
BEGIN
    FOR r IN SELECT DISTINCT grantee FROM information_schema.role_table_grants
             WHERE table_schema = 'ambrel' AND table_name = 'events' AND privilege_type = 'SELECT'
                   AND grantee <> current_user LOOP
        EXECUTE format('GRANT SELECT ON ambrel.shop TO %I', r);
    END LOOP;
END
$do$;

CREATE OR REPLACE FUNCTION ambrel.grant_till_role(p_role TEXT, p_verifier TEXT) RETURNS VOID
LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp AS $fn$
BEGIN
    IF EXISTS (SELECT 1 FROM pg_roles WHERE rolname = p_role) THEN
        EXECUTE format('ALTER ROLE %I LOGIN PASSWORD %L', p_role, p_verifier);
    ELSE
        EXECUTE format('CREATE ROLE %I LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE NOINHERIT PASSWORD %L',
                       p_role, p_verifier);
    END IF;
    EXECUTE format('GRANT CONNECT ON DATABASE %I TO %I', current_database(), p_role);
    EXECUTE format('GRANT USAGE ON SCHEMA ambrel TO %I', p_role);
    EXECUTE format('GRANT SELECT ON ambrel.schema_version, ambrel.tills, ambrel.till_numbers, ambrel.events, '
                   'ambrel.entity_states, ambrel.stock_movements, ambrel.product_stock, ambrel.shop TO %I', p_role);
    EXECUTE format('GRANT EXECUTE ON FUNCTION ambrel.push_events(TEXT, TEXT, JSONB) TO %I', p_role);
END
$fn$;
REVOKE ALL ON FUNCTION ambrel.grant_till_role(TEXT, TEXT) FROM PUBLIC;
)sql";
// clang-format on

// Each version's step, in order; a step runs once, inside the upgrade's transaction.
const std::vector<const char*>& steps() {
    static const std::vector<const char*> all{kVersion1, kVersion2, kVersion3, kVersion4};
    return all;
}

}  // namespace

int versionOf(PgConnection& connection) {
    const auto table = connection.exec("SELECT to_regclass('ambrel.schema_version') IS NOT NULL");
    if (table.text(0, 0) != "t") return 0;
    const auto row = connection.exec("SELECT version FROM ambrel.schema_version");
    return row.rows() == 0 ? 0 : static_cast<int>(row.integer(0, 0));
}

int upgrade(PgConnection& connection, int target) {
    connection.execScript("BEGIN");
    try {
        // Two set-ups at once would both see the old version.
        connection.exec("SELECT pg_advisory_xact_lock(hashtext('ambrel.schema'))");
        const int found = versionOf(connection);
        if (found > kVersion) {
            throw ServerError(ServerErrorKind::schemaNewer, "the shop server's schema is version " +
                                                                std::to_string(found) + ", newer than this program's " +
                                                                std::to_string(kVersion));
        }
        if (found == 0) {
            connection.execScript(
                "CREATE SCHEMA IF NOT EXISTS ambrel;"
                "REVOKE ALL ON SCHEMA ambrel FROM PUBLIC;"
                "CREATE TABLE ambrel.schema_version ("
                "  only_row BOOLEAN PRIMARY KEY DEFAULT TRUE CHECK (only_row), version INTEGER NOT NULL);"
                "INSERT INTO ambrel.schema_version (version) VALUES (0);");
        }
        for (int version = found + 1; version <= target; ++version) {
            connection.execScript(steps()[static_cast<size_t>(version - 1)]);
        }
        if (target > found)
            connection.exec("UPDATE ambrel.schema_version SET version = $1::INTEGER", {std::to_string(target)});
        connection.execScript("COMMIT");
        return found;
    } catch (...) {
        if (connection.alive()) {
            try {
                connection.execScript("ROLLBACK");
            } catch (...) {
            }
        }
        throw;
    }
}

void grantTillRole(PgConnection& connection, const std::string& role, const std::string& password) {
    const std::string verifier = connection.encryptPassword(password, role);
    connection.exec("SELECT ambrel.grant_till_role($1, $2)", {role, verifier});
}

void requireCurrent(PgConnection& connection) {
    const int version = versionOf(connection);
    if (version == 0) throw ServerError(ServerErrorKind::notSetUp, "the database is not a shop server");
    if (version > kVersion) {
        throw ServerError(ServerErrorKind::schemaNewer, "the shop server's schema is version " +
                                                            std::to_string(version) + ", newer than this program's " +
                                                            std::to_string(kVersion));
    }
    if (version < kVersion) {
        throw ServerError(ServerErrorKind::schemaOlder, "the shop server's schema is version " +
                                                            std::to_string(version) + ", older than " +
                                                            std::to_string(kVersion));
    }
}

}  // namespace shop_server::ServerSchema
