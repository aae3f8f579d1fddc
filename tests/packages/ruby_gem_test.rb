# ruby_gem_test.rb DB_FILE GEM_HOME PLATFORM: the installed gem of PLATFORM,
# from GEM_HOME, with Debian's ruby-sqlite3 and ruby-sequel, in a Ruby of
# that platform (check_ruby_gem.sh runs it).
require "sqlite3"
require "sequel"
require "quorvel_sqlite_ext"

file, gem_home, platform = ARGV
failures = []
check = lambda do |what, got, want|
  if got == want then puts "ok    #{what}"
  else failures << what; warn "FAILED: #{what}: got #{got.inspect}, expected #{want.inspect}" end
end

check.call("a Ruby of the gem's platform", [Gem::Platform.local.to_s, Gem.loaded_specs["quorvel_sqlite_ext"].platform.to_s],
           [platform, platform])
path = QuorvelSqliteExt.loadable_path
check.call("loadable_path is the installed gem's module", path.start_with?(File.join(gem_home, "gems") + "/") && File.file?(path), true)
check.call("QuorvelSqliteExt::VERSION", QuorvelSqliteExt::VERSION, Gem.loaded_specs["quorvel_sqlite_ext"].version.to_s)

# Two connections to one file: the index written by one, read by the other.
paths = ["/b", "/a/x", "/a", "/a/x/y", "/c"]
writer = SQLite3::Database.new(file)
check.call("load(db) returns db", QuorvelSqliteExt.load(writer).equal?(writer), true)
writer.execute("CREATE TABLE files (path TEXT)")
writer.execute("CREATE INDEX files_order ON files (path COLLATE DIRTRAVERSE)")
paths.each { |p| writer.execute("INSERT INTO files VALUES (?)", [p]) }
reader = SQLite3::Database.new(file)
QuorvelSqliteExt.load(reader)
order = ["/a", "/b", "/c", "/a/x", "/a/x/y"]
check.call("connection 2 reads connection 1's index in order",
           reader.execute("SELECT path FROM files INDEXED BY files_order ORDER BY path COLLATE DIRTRAVERSE").flatten, order)
check.call("connection 2: integrity_check", reader.get_first_value("PRAGMA integrity_check"), "ok")
check.call("server_path_ns, server_path_rel",
           reader.execute("SELECT server_path_ns('7:/a'), server_path_rel('7:/a')").first, [7, "/a"])
# Loading is off again: SQL's load_extension() is refused.
refused = begin
  reader.execute("SELECT load_extension(?)", [path])
  "loaded"
rescue SQLite3::Exception => e
  e.message
end
check.call("extension loading off after load(db)", refused, "not authorized")
writer.close
reader.close

# Sequel's pool: every connection it opens loads the extension.
db = Sequel.connect("sqlite://#{file}", max_connections: 2, pool_timeout: 10,
                    after_connect: ->(conn) { QuorvelSqliteExt.load(conn) })
seen = Queue.new
both = Queue.new
threads = 2.times.map do
  Thread.new do
    db.synchronize do |conn|
      seen << conn.object_id
      both.pop # hold this connection until the other thread holds one too
      db[:files].order(Sequel.lit("path COLLATE DIRTRAVERSE")).select_map(:path)
    end
  end
end
2.times { seen.pop }
2.times { both << true }
results = threads.map(&:value)
check.call("Sequel's pool: two connections open at once", db.pool.size, 2)
check.call("Sequel's pool: each orders by DIRTRAVERSE", results, [order, order])
check.call("Sequel: server_path_ns", db.get(Sequel.function(:server_path_ns, "12:/x")), 12)

error = begin
  QuorvelSqliteExt.load(db)
  nil
rescue TypeError => e
  e.message
end
check.call("load(Sequel::Database) raises TypeError naming after_connect", !!(error && error.include?("after_connect")), true)
error = begin
  QuorvelSqliteExt.load(nil)
  nil
rescue TypeError => e
  e.message
end
check.call("load(nil) raises TypeError", error, "QuorvelSqliteExt.load got nil. QuorvelSqliteExt.load takes a SQLite3::Database (the sqlite3 gem).")
db.disconnect
exit(failures.empty? ? 0 : 1)
