// The Go module's check (tests/packages/check_go_module.sh): mattn's
// go-sqlite3 with the module registered, two connections of database/sql's
// pool open at once on one database file. Prints what it found, then
// "N passed, N failed".
package main

import (
	"context"
	"database/sql"
	"fmt"
	"os"
	"reflect"
	"strings"

	_ "github.com/mattn/go-sqlite3"
	quorvelsqliteext "quorvel.dev/sqlite-ext"
)

var passed, failed int

func check(what string, got, want interface{}) {
	if reflect.DeepEqual(got, want) {
		fmt.Println("ok    " + what)
		passed++
	} else {
		fmt.Printf("FAILED: %s: got %v, expected %v\n", what, got, want)
		failed++
	}
}

func paths(ctx context.Context, conn *sql.Conn) []string {
	rows, err := conn.QueryContext(ctx, "SELECT path FROM files INDEXED BY files_order ORDER BY path COLLATE DIRTRAVERSE")
	if err != nil {
		return []string{err.Error()}
	}
	defer rows.Close()
	var out []string
	for rows.Next() {
		var p string
		rows.Scan(&p)
		out = append(out, p)
	}
	return out
}

func main() {
	ctx := context.Background()
	check("Register()", quorvelsqliteext.Register(), nil)
	check("Register() again", quorvelsqliteext.Register(), nil)
	db, err := sql.Open("sqlite3", os.Args[1])
	if err != nil {
		panic(err)
	}
	db.SetMaxOpenConns(2)
	first, err := db.Conn(ctx)
	if err != nil {
		panic(err)
	}
	second, err := db.Conn(ctx) // a second connection while the first is held
	if err != nil {
		panic(err)
	}
	check("two connections open", db.Stats().OpenConnections, 2)
	for _, stmt := range []string{
		"CREATE TABLE files (path TEXT)",
		"CREATE INDEX files_order ON files (path COLLATE DIRTRAVERSE)",
		"INSERT INTO files VALUES ('/b'), ('/a/x'), ('/a'), ('/a/x/y'), ('/c')",
	} {
		if _, err := first.ExecContext(ctx, stmt); err != nil {
			check(stmt, err.Error(), "no error")
		}
	}
	want := []string{"/a", "/b", "/c", "/a/x", "/a/x/y"}
	check("connection 1 orders by DIRTRAVERSE", paths(ctx, first), want)
	check("connection 2 reads connection 1's index in order", paths(ctx, second), want)
	var integrity string
	second.QueryRowContext(ctx, "PRAGMA integrity_check").Scan(&integrity)
	check("connection 2: integrity_check", integrity, "ok")
	var ns int64
	var rel string
	second.QueryRowContext(ctx, "SELECT server_path_ns('7:/a'), server_path_rel('7:/a')").Scan(&ns, &rel)
	check("server_path_ns, server_path_rel", fmt.Sprint(ns, " ", rel), "7 /a")
	var version string
	first.QueryRowContext(ctx, "SELECT sqlite_version()").Scan(&version)
	check("the module's Version", strings.Count(quorvelsqliteext.Version, "."), 2)
	first.Close()
	second.Close()
	db.Close()
	fmt.Printf("%d passed, %d failed\n", passed, failed)
	if failed > 0 {
		os.Exit(1)
	}
}
