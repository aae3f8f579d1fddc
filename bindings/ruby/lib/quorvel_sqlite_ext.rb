# frozen_string_literal: true

# QuorvelSqliteExt: a SQLite extension for server paths, prebuilt.
#
# Loaded into a connection it adds the collation DIRTRAVERSE (absolute
# '/'-separated paths in directory-traversal order: at every level a
# directory's entries before the contents of its subdirectories) and the
# functions server_path_ns() and server_path_rel(), which split a server path
# such as '123:/a/b' into its namespace number and its path.
#
#   require "sqlite3"
#   require "quorvel_sqlite_ext"
#
#   db = SQLite3::Database.new("files.db")
#   QuorvelSqliteExt.load(db)
#
# Every connection that reads or writes a DIRTRAVERSE index needs the
# extension: with a pool (Sequel's), load it in the hook that runs for each
# new connection (after_connect).
module QuorvelSqliteExt
  VERSION = "@PROJECT_VERSION@"

  # The module's file name on the gem's platform, written when the gem is
  # built.
  MODULE = "@MODULE@"

  TAKES = "QuorvelSqliteExt.load takes a SQLite3::Database (the sqlite3 gem)"
  private_constant :TAKES

  # The absolute path of the extension module in this gem.
  def self.loadable_path
    File.join(__dir__, "quorvel_sqlite_ext", MODULE)
  end

  # Loads the extension into db, a SQLite3::Database. Extension loading is
  # enabled for the load and disabled again afterwards, whether or not the
  # load succeeds. Raises TypeError, having loaded nothing, on anything else
  # (for a Sequel::Database, naming its after_connect hook).
  def self.load(db)
    unless db.respond_to?(:enable_load_extension) && db.respond_to?(:load_extension)
      hint = ""
      if defined?(::Sequel::Database) && db.is_a?(::Sequel::Database)
        hint = "; this is Sequel's pool of connections: load each one as it opens, " \
               "Sequel.connect(url, after_connect: ->(conn) { QuorvelSqliteExt.load(conn) })"
      end
      raise TypeError, "QuorvelSqliteExt.load got #{db.nil? ? 'nil' : "a #{db.class}"}#{hint}. #{TAKES}."
    end
    db.enable_load_extension(true)
    begin
      db.load_extension(loadable_path)
    ensure
      db.enable_load_extension(false)
    end
    db
  end
end
