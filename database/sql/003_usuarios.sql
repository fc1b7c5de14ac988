-- Operators. SENHA holds a salted slow hash, hence its width.

CREATE TABLE TB_USUARIO (
  ID_USUARIO   INTEGER NOT NULL PRIMARY KEY,
  ID_LOJA      INTEGER,
  NOME_USUARIO VARCHAR(30),
  SENHA        VARCHAR(200),
  NIVEL        SMALLINT,
  CAIXA        VARCHAR(1)
);
