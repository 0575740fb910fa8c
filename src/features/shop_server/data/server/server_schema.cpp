#include "features/shop_server/data/server/server_schema.h"

#include <vector>

namespace shop_server::ServerSchema {

namespace {

// The steps stay as they shipped: a step that changes a function states it whole again, so
// later steps repeat much of earlier ones on purpose.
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
    PERFORM pg_notify(')sql" AMBREL_NOTIFY_CHANNEL R"sql(', top::TEXT);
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
        PERFORM pg_notify(')sql" AMBREL_NOTIFY_CHANNEL R"sql(', top::TEXT);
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
        PERFORM pg_notify(')sql" AMBREL_NOTIFY_CHANNEL R"sql(', top::TEXT);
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
// Version 5: each till is who it says. A till registers before it pushes and gets a secret of
// its own, made here and answered once; the server keeps only its hash, apart from the
// tables the tills read. A push names its till and presents that secret, and carries only
// that till's events, so stock moves only by the events of the till that made them. A till
// code is held by one till at a time. A malformed event is refused with its batch, named,
// before it reaches other tills; a kind this server does not know is not (a newer till may
// add kinds). The shop's administrator frees a till whose file was lost with release_till.
const char* const kVersion5 = R"sql(
ALTER TABLE ambrel.tills ADD COLUMN released BOOLEAN NOT NULL DEFAULT FALSE;
CREATE TABLE ambrel.till_credentials (
    till_id     TEXT PRIMARY KEY REFERENCES ambrel.tills (till_id),
    secret_hash TEXT NOT NULL,
    registered  TIMESTAMPTZ NOT NULL DEFAULT now()
);

CREATE FUNCTION ambrel.secret_hash(p_secret TEXT) RETURNS TEXT
LANGUAGE sql IMMUTABLE SET search_path = pg_catalog, pg_temp AS $fn$
    SELECT encode(sha256(convert_to(p_secret, 'UTF8')), 'hex')
$fn$;
REVOKE ALL ON FUNCTION ambrel.secret_hash(TEXT) FROM PUBLIC;

-- Answers the secret the till presents from now on: a new one for a till the server holds no
-- credential of (a new till, one pushed before this version, one its administrator released),
-- else the one it presented.
CREATE FUNCTION ambrel.register_till(p_till_id TEXT, p_till_code TEXT, p_secret TEXT)
RETURNS TEXT
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $fn$
DECLARE
    held TEXT;
    fresh TEXT;
BEGIN
    IF p_till_id IS NULL OR p_till_id = '' OR length(p_till_id) > 200 THEN
        RAISE EXCEPTION 'a till id is required' USING ERRCODE = '22023';
    END IF;
    IF p_till_code IS NULL OR p_till_code !~ '^[A-Za-z0-9]{1,8}$' THEN
        RAISE EXCEPTION 'a till code is one to eight letters or digits' USING ERRCODE = '22023';
    END IF;
    -- One registration or push at a time: a code is checked and taken in one step.
    PERFORM pg_advisory_xact_lock(hashtext('ambrel.events'));
    SELECT c.secret_hash INTO held FROM ambrel.till_credentials c WHERE c.till_id = p_till_id;
    IF held IS NOT NULL AND held IS DISTINCT FROM ambrel.secret_hash(p_secret) THEN
        RAISE EXCEPTION 'till % is registered with another credential', p_till_id USING ERRCODE = 'AMB02';
    END IF;
    -- Tills of a server from before this version may share a code: the first of them to
    -- register keeps it.
    IF EXISTS (SELECT 1 FROM ambrel.tills t
               WHERE t.till_code = p_till_code AND t.till_id <> p_till_id AND NOT t.released
                 AND (EXISTS (SELECT 1 FROM ambrel.till_credentials c WHERE c.till_id = t.till_id)
                      OR NOT EXISTS (SELECT 1 FROM ambrel.tills o WHERE o.till_id = p_till_id
                                     AND o.till_code = p_till_code AND NOT o.released))) THEN
        RAISE EXCEPTION 'till code % is held by another till', p_till_code USING ERRCODE = 'AMB01';
    END IF;
    INSERT INTO ambrel.tills AS t (till_id, till_code) VALUES (p_till_id, p_till_code)
        ON CONFLICT (till_id) DO UPDATE SET till_code = EXCLUDED.till_code, released = FALSE, last_seen = now();
    IF held IS NOT NULL THEN
        RETURN p_secret;
    END IF;
    -- 244 bits from the server's strong random source.
    fresh := replace(gen_random_uuid()::TEXT, '-', '') || replace(gen_random_uuid()::TEXT, '-', '');
    INSERT INTO ambrel.till_credentials (till_id, secret_hash) VALUES (p_till_id, ambrel.secret_hash(fresh));
    RETURN fresh;
END
$fn$;
REVOKE ALL ON FUNCTION ambrel.register_till(TEXT, TEXT, TEXT) FROM PUBLIC;

-- Frees the code of a till whose file was lost: its credential goes, its events stay, and the
-- code (or that till again) may register anew. Run by the database's owner, never a till.
CREATE FUNCTION ambrel.release_till(p_till_code TEXT) RETURNS INTEGER
LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp AS $fn$
DECLARE
    freed INTEGER;
BEGIN
    PERFORM pg_advisory_xact_lock(hashtext('ambrel.events'));
    DELETE FROM ambrel.till_credentials c USING ambrel.tills t
        WHERE c.till_id = t.till_id AND t.till_code = p_till_code AND NOT t.released;
    UPDATE ambrel.tills SET released = TRUE WHERE till_code = p_till_code AND NOT released;
    GET DIAGNOSTICS freed = ROW_COUNT;
    RETURN freed;
END
$fn$;
REVOKE ALL ON FUNCTION ambrel.release_till(TEXT) FROM PUBLIC;

-- What is wrong with one pushed event, NULL when nothing is. The seed's rows carry till_seq 0.
CREATE FUNCTION ambrel.event_problem(p_event JSONB) RETURNS TEXT
LANGUAGE plpgsql IMMUTABLE SET search_path = pg_catalog, pg_temp AS $fn$
DECLARE
    doc JSONB;
BEGIN
    IF jsonb_typeof(p_event) IS DISTINCT FROM 'object' THEN
        RETURN 'it is not an object';
    END IF;
    IF jsonb_typeof(p_event->'event_id') IS DISTINCT FROM 'string' OR p_event->>'event_id'
        !~ '^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$' THEN
        RETURN 'its event_id is not a UUID';
    END IF;
    IF jsonb_typeof(p_event->'till_seq') IS DISTINCT FROM 'number' OR p_event->>'till_seq' !~ '^[0-9]{1,18}$' THEN
        RETURN 'its till_seq is not a whole number';
    END IF;
    IF jsonb_typeof(p_event->'local_time') IS DISTINCT FROM 'string' OR p_event->>'local_time' = '' THEN
        RETURN 'it has no local_time';
    END IF;
    IF jsonb_typeof(p_event->'kind') IS DISTINCT FROM 'string' OR jsonb_typeof(p_event->'payload') IS DISTINCT FROM 'string' THEN
        RETURN 'its kind or payload is not a text';
    END IF;
    doc := (p_event->>'payload')::JSONB;
    IF jsonb_typeof(doc) IS DISTINCT FROM 'object' OR jsonb_typeof(doc->'entity') IS DISTINCT FROM 'string'
       OR jsonb_typeof(doc->'op') IS DISTINCT FROM 'string' THEN
        RETURN 'its payload is not an object with a text entity and op';
    END IF;
    IF p_event->>'kind' IS DISTINCT FROM (doc->>'entity') || '.' || (doc->>'op') THEN
        RETURN 'its kind is not its payload''s entity.op';
    END IF;
    RETURN NULL;
END
$fn$;
REVOKE ALL ON FUNCTION ambrel.event_problem(JSONB) FROM PUBLIC;

-- The first malformed event of a batch, named by its place and id; NULL when there is none.
CREATE FUNCTION ambrel.batch_problem(p_events JSONB) RETURNS TEXT
LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp AS $fn$
DECLARE
    found TEXT;
    e JSONB;
    n BIGINT;
BEGIN
    IF jsonb_typeof(p_events) IS DISTINCT FROM 'array' THEN
        RETURN 'the batch is not an array';
    END IF;
    BEGIN
        SELECT format('event %s (%s): %s', s.ord, left(s.e->>'event_id', 40), s.problem) INTO found
        FROM (SELECT b.ord, b.e, ambrel.event_problem(b.e) AS problem
              FROM jsonb_array_elements(p_events) WITH ORDINALITY AS b(e, ord)) s
        WHERE s.problem IS NOT NULL
        ORDER BY s.ord
        LIMIT 1;
        RETURN found;
    EXCEPTION WHEN invalid_text_representation OR untranslatable_character THEN
        -- A payload that is not JSON: looked for event by event, only then.
        NULL;
    END;
    FOR e, n IN SELECT b.e, b.ord FROM jsonb_array_elements(p_events) WITH ORDINALITY AS b(e, ord) ORDER BY b.ord LOOP
        BEGIN
            found := ambrel.event_problem(e);
        EXCEPTION WHEN invalid_text_representation OR untranslatable_character THEN
            found := 'its payload is not JSON';
        END;
        IF found IS NOT NULL THEN
            RETURN format('event %s (%s): %s', n, left(e->>'event_id', 40), found);
        END IF;
    END LOOP;
    RETURN NULL;
END
$fn$;
REVOKE ALL ON FUNCTION ambrel.batch_problem(JSONB) FROM PUBLIC;

DROP FUNCTION ambrel.push_events(TEXT, TEXT, JSONB);
CREATE FUNCTION ambrel.push_events(p_till_id TEXT, p_secret TEXT, p_events JSONB)
RETURNS TABLE (pushed_event_id TEXT, pushed_server_seq BIGINT)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $fn$
DECLARE
    changed BIGINT;
    top BIGINT;
    problem TEXT;
BEGIN
    PERFORM pg_advisory_xact_lock(hashtext('ambrel.events'));
    IF NOT EXISTS (SELECT 1 FROM ambrel.till_credentials c
                   WHERE c.till_id = p_till_id AND c.secret_hash = ambrel.secret_hash(p_secret)) THEN
        RAISE EXCEPTION 'the till is not recognized' USING ERRCODE = 'AMB02';
    END IF;
    problem := ambrel.batch_problem(p_events);
    IF problem IS NOT NULL THEN
        RAISE EXCEPTION 'a malformed event, %', problem USING ERRCODE = 'AMB03';
    END IF;
    IF EXISTS (SELECT 1 FROM jsonb_array_elements(p_events) AS b(e) WHERE b.e->>'till_id' IS DISTINCT FROM p_till_id) THEN
        RAISE EXCEPTION 'an event of another till' USING ERRCODE = '22023';
    END IF;
    UPDATE ambrel.tills SET last_seen = now() WHERE till_id = p_till_id;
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
        PERFORM pg_notify(')sql" AMBREL_NOTIFY_CHANNEL R"sql(', top::TEXT);
    END IF;
END
$fn$;
REVOKE ALL ON FUNCTION ambrel.push_events(TEXT, TEXT, JSONB) FROM PUBLIC;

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
    EXECUTE format('GRANT EXECUTE ON FUNCTION ambrel.push_events(TEXT, TEXT, JSONB), '
                   'ambrel.register_till(TEXT, TEXT, TEXT) TO %I', p_role);
END
$fn$;
REVOKE ALL ON FUNCTION ambrel.grant_till_role(TEXT, TEXT) FROM PUBLIC;

-- The tills' roles made before this version call the new functions too.
DO $do$
DECLARE
    r TEXT;
BEGIN
    FOR r IN SELECT DISTINCT grantee FROM information_schema.role_table_grants
             WHERE table_schema = 'ambrel' AND table_name = 'events' AND privilege_type = 'SELECT'
                   AND grantee <> current_user LOOP
        EXECUTE format('GRANT EXECUTE ON FUNCTION ambrel.push_events(TEXT, TEXT, JSONB), '
                       'ambrel.register_till(TEXT, TEXT, TEXT) TO %I', r);
    END LOOP;
END
$do$;
)sql";
// clang-format on

// Each version's step, in order; a step runs once, inside the upgrade's transaction.
const std::vector<const char*>& steps() {
    static const std::vector<const char*> all{kVersion1, kVersion2, kVersion3, kVersion4, kVersion5};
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
                // The step's own failure is the one to report; the server rolls back an
                // open transaction when the connection ends.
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
