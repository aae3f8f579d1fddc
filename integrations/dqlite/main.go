// quorvel-dqlite: a dqlite node with the quorvel SQLite extension registered
// for every connection it opens, and a small client for scripts and tests.
//
//	quorvel-dqlite node -dir DIR -address HOST:PORT [-join HOST:PORT,...]
//	    Runs a node until SIGTERM or SIGINT (then hands leadership over and
//	    stops cleanly). The first node of a cluster bootstraps it (no -join);
//	    the others join through any member. A node restarted with the same
//	    -dir rejoins by itself.
//	quorvel-dqlite sql -cluster ADDRESSES [-timeout D] [-tx] < statements
//	    Runs one JSON object a line, {"sql": "...", "args": [...]}, on the
//	    leader of database "files"; prints each row as a JSON array.
//	quorvel-dqlite leader|cluster -cluster ADDRESSES [-timeout D]
//	    Prints the leader's address, or every node as "id address role".
//	quorvel-dqlite transfer -cluster ADDRESSES -to ADDRESS [-timeout D]
//	    Hands leadership to the node at ADDRESS.
//
// dqlite opens its connections itself, inside the node, where loading an
// extension is refused; so the node registers the extension's static build
// with sqlite3_auto_extension, which applies to every connection opened
// afterwards. go-dqlite sets SQLite's threading mode when its package is
// initialised, before main(), and that must happen before SQLite is
// initialised: the registration, which initialises SQLite, comes after it.
package main

/*
#cgo LDFLAGS: -lsqlite3
#include <sqlite3.h>
#include "quorvel_sqlite_ext.h"

static int register_quorvel_extension(void) {
	return sqlite3_auto_extension((void (*)(void))sqlite3_quorvelsqliteext_init);
}
*/
import "C"

import (
	"bufio"
	"context"
	"database/sql"
	"encoding/json"
	"flag"
	"fmt"
	"os"
	"os/signal"
	"strings"
	"syscall"
	"time"

	"github.com/canonical/go-dqlite/app"
	"github.com/canonical/go-dqlite/client"
	"github.com/canonical/go-dqlite/driver"
)

const database = "files"

func main() {
	if len(os.Args) < 2 {
		fail("usage: quorvel-dqlite node|sql|leader|cluster|transfer [flags]")
	}
	command, args := os.Args[1], os.Args[2:]
	switch command {
	case "node":
		runNode(args)
	case "sql", "leader", "cluster", "transfer":
		runClient(command, args)
	default:
		fail("unknown command " + command)
	}
}

func fail(message string) {
	fmt.Fprintln(os.Stderr, "quorvel-dqlite:", message)
	os.Exit(1)
}

func runNode(args []string) {
	flags := flag.NewFlagSet("node", flag.ExitOnError)
	dir := flags.String("dir", "", "data directory of this node")
	address := flags.String("address", "", "HOST:PORT this node listens on")
	join := flags.String("join", "", "comma-separated addresses of cluster members to join through")
	latency := flags.Duration("latency", 20*time.Millisecond, "expected network latency (sets Raft's timeouts)")
	flags.Parse(args)
	if *dir == "" || *address == "" {
		fail("node needs -dir and -address")
	}
	// A peer that goes away mid-write must not kill this node: dqlite writes
	// to its sockets from threads of its own.
	signal.Ignore(syscall.SIGPIPE)
	if rc := C.register_quorvel_extension(); rc != C.SQLITE_OK {
		fail(fmt.Sprintf("sqlite3_auto_extension failed: %d", int(rc)))
	}
	if err := os.MkdirAll(*dir, 0o755); err != nil {
		fail(err.Error())
	}
	options := []app.Option{app.WithAddress(*address), app.WithNetworkLatency(*latency)}
	if *join != "" {
		options = append(options, app.WithCluster(strings.Split(*join, ",")))
	}
	node, err := app.New(*dir, options...)
	if err != nil {
		fail("start: " + err.Error())
	}
	stop := make(chan os.Signal, 1)
	signal.Notify(stop, syscall.SIGTERM, syscall.SIGINT)
	fmt.Printf("node %d listening on %s\n", node.ID(), node.Address())
	<-stop
	ctx, cancel := context.WithTimeout(context.Background(), 10*time.Second)
	defer cancel()
	if err := node.Handover(ctx); err != nil {
		fmt.Fprintln(os.Stderr, "quorvel-dqlite: handover:", err)
	}
	if err := node.Close(); err != nil {
		fail("close: " + err.Error())
	}
}

func runClient(command string, args []string) {
	flags := flag.NewFlagSet(command, flag.ExitOnError)
	cluster := flags.String("cluster", "", "comma-separated addresses of cluster members")
	timeout := flags.Duration("timeout", 10*time.Second, "bound of the whole command")
	tx := flags.Bool("tx", false, "sql: run all statements in one transaction")
	to := flags.String("to", "", "transfer: address of the new leader")
	flags.Parse(args)
	if *cluster == "" {
		fail(command + " needs -cluster")
	}
	ctx, cancel := context.WithTimeout(context.Background(), *timeout)
	defer cancel()
	store := client.NewInmemNodeStore()
	var nodes []client.NodeInfo
	for _, address := range strings.Split(*cluster, ",") {
		nodes = append(nodes, client.NodeInfo{Address: address})
	}
	if err := store.Set(ctx, nodes); err != nil {
		fail(err.Error())
	}
	var err error
	switch command {
	case "sql":
		err = runSQL(ctx, store, *tx)
	case "transfer":
		err = transfer(ctx, store, *to)
	default:
		err = describe(ctx, store, command)
	}
	if err != nil {
		fail(command + ": " + err.Error())
	}
}

// describe prints the leader, or the cluster's nodes and roles.
func describe(ctx context.Context, store client.NodeStore, what string) error {
	leader, err := client.FindLeader(ctx, store)
	if err != nil {
		return err
	}
	defer leader.Close()
	if what == "leader" {
		info, err := leader.Leader(ctx)
		if err != nil {
			return err
		}
		fmt.Println(info.Address)
		return nil
	}
	nodes, err := leader.Cluster(ctx)
	if err != nil {
		return err
	}
	for _, node := range nodes {
		fmt.Printf("%d %s %s\n", node.ID, node.Address, node.Role)
	}
	return nil
}

func transfer(ctx context.Context, store client.NodeStore, to string) error {
	leader, err := client.FindLeader(ctx, store)
	if err != nil {
		return err
	}
	defer leader.Close()
	nodes, err := leader.Cluster(ctx)
	if err != nil {
		return err
	}
	for _, node := range nodes {
		if node.Address == to {
			return leader.Transfer(ctx, node.ID)
		}
	}
	return fmt.Errorf("no node at %s", to)
}

type statement struct {
	SQL  string        `json:"sql"`
	Args []interface{} `json:"args"`
}

// queryer is what a *sql.DB and a *sql.Tx have in common here.
type queryer interface {
	QueryContext(ctx context.Context, query string, args ...interface{}) (*sql.Rows, error)
	ExecContext(ctx context.Context, query string, args ...interface{}) (sql.Result, error)
}

func runSQL(ctx context.Context, store client.NodeStore, inTx bool) error {
	drv, err := driver.New(store, driver.WithContext(ctx))
	if err != nil {
		return err
	}
	name := fmt.Sprintf("dqlite-%d", os.Getpid())
	sql.Register(name, drv)
	db, err := sql.Open(name, database)
	if err != nil {
		return err
	}
	defer db.Close()
	var target queryer = db
	var tx *sql.Tx
	if inTx {
		if tx, err = db.BeginTx(ctx, nil); err != nil {
			return err
		}
		defer tx.Rollback()
		target = tx
	}
	out := bufio.NewWriter(os.Stdout)
	defer out.Flush()
	lines := bufio.NewScanner(os.Stdin)
	lines.Buffer(make([]byte, 1<<20), 1<<26)
	for lines.Scan() {
		if strings.TrimSpace(lines.Text()) == "" {
			continue
		}
		var s statement
		if err := json.Unmarshal(lines.Bytes(), &s); err != nil {
			return fmt.Errorf("bad statement line: %v", err)
		}
		if err := query(ctx, target, s, out); err != nil {
			return fmt.Errorf("%s: %v", s.SQL, err)
		}
	}
	if err := lines.Err(); err != nil {
		return err
	}
	if tx != nil {
		return tx.Commit()
	}
	return nil
}

// returnsRows tells queries from statements that change something: dqlite
// runs the first kind as queries and the second through exec.
func returnsRows(sql string) bool {
	fields := strings.Fields(sql)
	if len(fields) == 0 {
		return false
	}
	switch strings.ToUpper(fields[0]) {
	case "SELECT", "WITH", "VALUES", "PRAGMA", "EXPLAIN":
		return true
	}
	return false
}

// query runs one statement and prints its rows as JSON arrays.
func query(ctx context.Context, target queryer, s statement, out *bufio.Writer) error {
	if !returnsRows(s.SQL) {
		_, err := target.ExecContext(ctx, s.SQL, s.Args...)
		return err
	}
	rows, err := target.QueryContext(ctx, s.SQL, s.Args...)
	if err != nil {
		return err
	}
	defer rows.Close()
	columns, err := rows.Columns()
	if err != nil {
		return err
	}
	for rows.Next() {
		values := make([]interface{}, len(columns))
		pointers := make([]interface{}, len(columns))
		for i := range values {
			pointers[i] = &values[i]
		}
		if err := rows.Scan(pointers...); err != nil {
			return err
		}
		for i, v := range values {
			if b, ok := v.([]byte); ok {
				values[i] = string(b)
			}
		}
		line, err := json.Marshal(values)
		if err != nil {
			return err
		}
		out.Write(line)
		out.WriteByte('\n')
	}
	return rows.Err()
}
