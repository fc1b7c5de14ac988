-- Products kept by their registration: alternative bar codes, stock per
-- store, and a bar code that belongs to one product only.

-- Alternative bar codes of a product (a code of a pack, a supplier's code).
CREATE TABLE TB_BARRAS (
  CODBARRAS        CHAR(20) NOT NULL,
  ID_PRODUTO       INTEGER NOT NULL,
  ID_GRUPO_PRODUTO INTEGER NOT NULL,
  CODPRODUTO       VARCHAR(7),
  DESC_ACRES       CHAR(1) NOT NULL,
  PORCENTAGEM      NUMERIC(18,2) NOT NULL,
  QTDEMBALAGEM     NUMERIC(18,2) NOT NULL,
  CONSTRAINT PK_BARRAS PRIMARY KEY (CODBARRAS)
);
CREATE INDEX IX_BARRAS_PRODUTO ON TB_BARRAS (ID_PRODUTO, ID_GRUPO_PRODUTO);

-- Stock of each product in each store, kept by the stock postings.
CREATE TABLE TB_ESTOQUE_LOJA (
  ID_LOJA          INTEGER NOT NULL,
  ID_PRODUTO       INTEGER NOT NULL,
  ID_GRUPO_PRODUTO INTEGER NOT NULL,
  QT_ESTOQUE       NUMERIC(18,3) DEFAULT 0 NOT NULL,
  CONSTRAINT PK_ESTOQUE_LOJA PRIMARY KEY (ID_LOJA, ID_PRODUTO, ID_GRUPO_PRODUTO)
);

-- A bar code names one product (several products may still have none).
CREATE UNIQUE INDEX UX_PRODUTO_CD_BARRA ON TB_PRODUTO (CD_BARRA);
-- Searches by the beginning of the description.
CREATE INDEX IX_PRODUTO_DESCRICAO ON TB_PRODUTO (DESCRICAO);
